#!/usr/bin/env bash
# The installed files and the Debian package, checked the way a distribution
# would: a staged `make install` holds exactly the expected files, which pass
# desktop-file-validate and appstreamcli; the uninstall removes exactly them;
# the package carries them with shared-library Depends, passes lintian
# without errors and its dependencies resolve on this system.
# With CW_TEST_SYSTEM_INSTALL=1 (as root) the package is also installed with
# apt on this machine and purged again, leaving nothing behind.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=${1:?build folder}
src=${2:?source folder}
app_id=com.kestrelon.clearwarden

fail() { echo "FAIL: $*" >&2; exit 1; }
[ -x "$build/clearwarden-app" ] || { echo "no desktop program in this build; nothing to install"; exit 77; }
for tool in desktop-file-validate appstreamcli lintian dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup installs it)"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --- make install DESTDIR=... ------------------------------------------------
stage="$work/stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr/local >/dev/null
p="$stage/usr/local"
expected=(
  bin/clearwarden
  bin/clearwarden-app
  bin/clearwarden-classifier
  share/applications/$app_id.desktop
  share/metainfo/$app_id.metainfo.xml
  share/icons/hicolor/scalable/apps/$app_id.svg
  share/man/man1/clearwarden.1.gz
  share/man/man1/clearwarden-app.1.gz
  share/man/man1/clearwarden-classifier.1.gz
)
for size in 16 24 32 48 64 128 256 512; do expected+=("share/icons/hicolor/${size}x${size}/apps/$app_id.png"); done
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$p" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort) \
  || fail "the staged install does not hold exactly the expected files"

for prog in clearwarden clearwarden-app clearwarden-classifier; do
  [ -x "$p/bin/$prog" ] || fail "bin/$prog is not executable"
done
# Each rendered icon has the size its folder names (PNG header: width, height).
for size in 16 24 32 48 64 128 256 512; do
  png="$p/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  read -r w h < <(od -An -j16 -N8 -tu1 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "$png is ${w}x${h}, not ${size}x${size}"
done

desktop="$p/share/applications/$app_id.desktop"
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
# Hints are suggestions (it would have Security paired with System as well).
problems=$(grep -v ': hint: ' <<<"$out" || true)
[ -z "$problems" ] || fail "desktop-file-validate reported: $problems"
grep -qx 'Categories=Utility;Security;' "$desktop" || fail "Categories"
grep -qx 'Icon=com.kestrelon.clearwarden' "$desktop" || fail "Icon"
appstreamcli validate --no-net --explain "$p/share/metainfo/$app_id.metainfo.xml" \
  || fail "appstreamcli validate"
grep -q '<content_rating type="oars-1.1"' "$p/share/metainfo/$app_id.metainfo.xml" || fail "content rating"
# The man page reads without warnings.
if command -v groff >/dev/null; then
  warn=$(zcat "$p/share/man/man1/clearwarden.1.gz" | groff -man -Tutf8 -ww -z 2>&1) || true
  [ -z "$warn" ] || fail "groff: $warn"
fi

# --- make uninstall: exactly those files -----------------------------------
mkdir -p "$p/bin" "$p/share/applications"
echo keep > "$p/bin/someone-else"
echo keep > "$p/share/applications/other.desktop"
DESTDIR="$stage" bash "$src/scripts/uninstall" "$build" /usr/local >/dev/null
left=$(cd "$p" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort | tr '\n' ' ')
[ "$left" = "bin/someone-else share/applications/other.desktop " ] || fail "after uninstall: $left"

# --- make deb ------------------------------------------------------------------
deb=$(bash "$src/scripts/make-deb" "$build" "$work")
[ -f "$deb" ] || fail "no package"
info=$(dpkg-deb --info "$deb")
depends=$(dpkg-deb --field "$deb" Depends)
for lib in libgtk-3-0 libwebkit2gtk-4.1-0 libayatana-appindicator3-1 libsqlite3-0 libicu72 libc6; do
  [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb --field "$deb" Package)" = clearwarden ] || fail "package name: $info"
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for f in ./usr/bin/clearwarden-app ./usr/bin/clearwarden-classifier ./usr/share/applications/$app_id.desktop \
         ./usr/share/icons/hicolor/scalable/apps/$app_id.svg ./usr/share/metainfo/$app_id.metainfo.xml \
         ./usr/share/doc/clearwarden/copyright; do
  grep -qxF "$f" <<<"$contents" || fail "the package lacks $f"
done
! grep -q '^./usr/local' <<<"$contents" || fail "the package holds files under /usr/local"
lint_ok=1
lint=$(lintian --fail-on error "$deb" 2>&1) || lint_ok=0
grep -v 'running with root privileges is not recommended' <<<"$lint" || true
[ "$lint_ok" = 1 ] || fail "lintian reported errors"

# Every dependency can be met here (a simulated install changes nothing).
apt-get -s -q install "$deb" >"$work/apt.txt" 2>&1 || { cat "$work/apt.txt"; fail "apt cannot install the package"; }

if [ "${CW_TEST_SYSTEM_INSTALL:-0}" = 1 ]; then
  [ "$(id -u)" = 0 ] || fail "CW_TEST_SYSTEM_INSTALL needs root"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" >/dev/null
  [ -f /usr/share/applications/$app_id.desktop ] || fail "no launcher entry after apt install"
  files=$(dpkg -L clearwarden)
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -q clearwarden >/dev/null
  while IFS= read -r f; do
    [ -d "$f" ] && continue
    [ ! -e "$f" ] || fail "left after purge: $f"
  done <<<"$files"
  [ ! -d /usr/share/doc/clearwarden ] || fail "/usr/share/doc/clearwarden left after purge"
fi
echo "packaging: all checks passed"
