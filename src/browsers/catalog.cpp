// The browser catalog's table, its look-ups and the profile lists.
#include "browsers/catalog.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "base/file_read.h"
#include "base/files.h"
#include "base/json.h"
#include "base/text.h"

namespace cw::browsers {

namespace {

// Profile lists are small; a larger file is not one.
constexpr std::uintmax_t MAX_LIST_BYTES = 16u << 20;

// The list's text; nothing (no list) when the file is missing, unreadable or
// larger than a list.
std::optional<std::string> read_small_file(const fs::path& file) {
  // The size is checked before any read, so an oversized or missing file is refused without
  // opening it; the read itself is given the same limit.
  const auto size = followed_size(file);
  if (!size || *size > MAX_LIST_BYTES) return std::nullopt;
  auto text = read_whole_file(file, ReadLimits{Links::Follow, MAX_LIST_BYTES});
  if (!text) return std::nullopt;
  return std::move(*text);
}

bool holds_profile_files(const fs::path& folder) {
  // Either file is enough for a folder to count as a profile.
  return path_exists(folder / "History") || path_exists(folder / "Preferences");
}

// A name usable as one folder below another: not empty, no "/", not "." or "..".
bool plain_folder_name(std::string_view name) {
  // A NUL byte is refused as well, since a path cannot hold one.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// "Profile N" -> N.
std::optional<unsigned long> profile_number(std::string_view name) {
  constexpr std::string_view prefix = "Profile ";
  // At most nine digits follow the prefix, so n stays below one billion and the loop cannot
  // overflow; "Profile " alone or "Profile 1a" give nothing, and "Profile 007" gives 7.
  if (!name.starts_with(prefix) || name.size() == prefix.size() || name.size() > prefix.size() + 9) return std::nullopt;
  unsigned long n = 0;
  for (char c : name.substr(prefix.size())) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<unsigned long>(c - '0');
  }
  return n;
}

// "Default" first, then "Profile N" by number, then the rest by name.
bool chromium_order(const std::string& a, const std::string& b) {
  // Ranks: "Default" 0, numbered profiles 1, anything else 2. Example: {"Profile 10", "Guest",
  // "Profile 2", "Default"} sorts to Default, Profile 2, Profile 10, Guest, where plain string
  // order would put "Profile 10" before "Profile 2".
  auto rank = [](const std::string& n) { return n == "Default" ? 0 : profile_number(n) ? 1 : 2; };
  const int ra = rank(a), rb = rank(b);
  if (ra != rb) return ra < rb;
  // Rank 1 guarantees both numbers exist; "Profile 7" and "Profile 07" are equivalent here, and
  // their order after the sort is unspecified.
  if (ra == 1) return *profile_number(a) < *profile_number(b);
  return a < b;
}

// The profile folder names of "Local State" (profile.info_cache), or nothing
// when the file is missing, unreadable or has no such list.
std::optional<std::vector<std::string>> local_state_profiles(const fs::path& data) {
  const auto text = read_small_file(data / "Local State");
  if (!text) return std::nullopt;
  const Json state = Json::parse(*text, nullptr, false);
  // Anything but an object at the top gives no list, so the caller scans the folder instead.
  if (!state.is_object()) return std::nullopt;
  const auto profile = state.find("profile");
  if (profile == state.end() || !profile->is_object()) return std::nullopt;
  const auto cache = profile->find("info_cache");
  if (cache == profile->end() || !cache->is_object()) return std::nullopt;
  std::vector<std::string> names;
  // Only the keys are used, as folder names; a key that fails plain_folder_name is dropped, so no
  // listed name leads outside the data folder. An empty info_cache still returns an empty list,
  // which stops the caller from scanning.
  for (auto it = cache->begin(); it != cache->end(); ++it)
    if (plain_folder_name(it.key())) names.push_back(it.key());
  return names;
}

// One [Profile...] section; a section without IsRelative keeps its path relative.
struct IniProfile {
  std::string name;
  std::string path;
  bool relative = true;
};

// The [Profile...] sections of a profiles.ini, in file order.
std::vector<IniProfile> read_profiles_ini(std::string_view text) {
  std::vector<IniProfile> out;
  bool in_profile = false;
  // Lines split on '\n' with a trailing '\r' removed, so files with CRLF line ends read the same.
  while (!text.empty()) {
    const auto eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with('[')) {
      // A header such as "[Profile0]" opens a new entry; any other header, such as "[General]",
      // ends the section, so the keys under it are ignored.
      in_profile = line.starts_with("[Profile") && line.ends_with(']');
      if (in_profile) out.emplace_back();
      continue;
    }
    if (!in_profile) continue;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, eq);
    const std::string_view value = line.substr(eq + 1);
    // Keys are matched exactly, with no trimming: "Name = x" has the key "Name " and is ignored. A
    // key repeated in one section keeps its last value.
    if (key == "Name") out.back().name = value;
    else if (key == "Path") out.back().path = value;
    else if (key == "IsRelative") out.back().relative = value != "0";
  }
  return out;
}

// A relative profile path that stays below its folder.
bool stays_below(const fs::path& rel) {
  // Any ".." component fails, e.g. "Profiles/../../x"; "." and plain names pass.
  if (rel.empty() || rel.is_absolute()) return false;
  for (const auto& part : rel)
    if (part == "..") return false;
  return true;
}

std::string labelled(std::string name, std::string_view home_kind) {
  // The native home's kind is empty, so its names stay bare; "Default" from the Flatpak home
  // becomes "Default (Flatpak)".
  if (!home_kind.empty()) name += " (" + std::string(home_kind) + ")";
  return name;
}

bool already_listed(const std::vector<BrowserProfile>& list, const fs::path& folder) {
  std::error_code ec;
  for (const auto& p : list)
    if (p.folder == folder || fs::equivalent(p.folder, folder, ec)) return true;
  return false;
}

}  // namespace

namespace {

// Chromium keeps a profile's disk cache in the system's cache folder: on a
// Mac "Library/Caches/<the data folder's path below Application Support>", on
// Linux the data folder's path below ~/.config moved to ~/.cache
// (chrome/common/chrome_paths_{mac,linux}.cc, GetUserCacheDirectory).
// The rows: the built-in browsers first (their numbers are BrowserKind's
// enumerators), then release channels and packages. docs/extending.md tells
// how to add one.
const BrowserInfo BUILTIN_BROWSERS[] = {
    {.name = "Chrome",
     .short_name = "Chrome",
     .engine = Engine::Chromium,
     .native = {.data = {.on_macos = "Library/Application Support/Google/Chrome", .on_linux = ".config/google-chrome"},
                .cache = {.on_macos = "Library/Caches/Google/Chrome", .on_linux = ".cache/google-chrome"}},
     .flatpak = {.data = {.on_linux = ".var/app/com.google.Chrome/config/google-chrome"},
                 .cache = {.on_linux = ".var/app/com.google.Chrome/cache/google-chrome"}}},
    {.name = "Chromium",
     .short_name = "Chromium",
     .engine = Engine::Chromium,
     .native = {.data = {.on_macos = "Library/Application Support/Chromium", .on_linux = ".config/chromium"},
                .cache = {.on_macos = "Library/Caches/Chromium", .on_linux = ".cache/chromium"}},
     .flatpak = {.data = {.on_linux = ".var/app/org.chromium.Chromium/config/chromium"},
                 .cache = {.on_linux = ".var/app/org.chromium.Chromium/cache/chromium"}},
     // The snap keeps its profile in the revision-independent common/ folder.
     .snap = {.data = {.on_linux = "snap/chromium/common/chromium"},
              .cache = {.on_linux = "snap/chromium/common/.cache/chromium"}}},
    {.name = "Microsoft Edge",
     .short_name = "Edge",
     .engine = Engine::Chromium,
     .native = {.data = {.on_macos = "Library/Application Support/Microsoft Edge", .on_linux = ".config/microsoft-edge"},
                .cache = {.on_macos = "Library/Caches/Microsoft Edge", .on_linux = ".cache/microsoft-edge"}},
     .flatpak = {.data = {.on_linux = ".var/app/com.microsoft.Edge/config/microsoft-edge"},
                 .cache = {.on_linux = ".var/app/com.microsoft.Edge/cache/microsoft-edge"}}},
    {.name = "Brave",
     .short_name = "Brave",
     .engine = Engine::Chromium,
     .native = {.data = {.on_macos = "Library/Application Support/BraveSoftware/Brave-Browser",
                         .on_linux = ".config/BraveSoftware/Brave-Browser"},
                .cache = {.on_macos = "Library/Caches/BraveSoftware/Brave-Browser",
                          .on_linux = ".cache/BraveSoftware/Brave-Browser"}},
     .flatpak = {.data = {.on_linux = ".var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser"},
                 .cache = {.on_linux = ".var/app/com.brave.Browser/cache/BraveSoftware/Brave-Browser"}},
     .snap = {.data = {.on_linux = "snap/brave/current/.config/BraveSoftware/Brave-Browser"},
              .cache = {.on_linux = "snap/brave/current/.cache/BraveSoftware/Brave-Browser"}}},
    // Opera keeps its one profile in its data folder itself.
    {.name = "Opera",
     .short_name = "Opera",
     .engine = Engine::Chromium,
     .native = {.data = {.on_macos = "Library/Application Support/com.operasoftware.Opera", .on_linux = ".config/opera"},
                .cache = {.on_macos = "Library/Caches/com.operasoftware.Opera", .on_linux = ".cache/opera"}},
     .flatpak = {.data = {.on_linux = ".var/app/com.opera.Opera/config/opera"},
                 .cache = {.on_linux = ".var/app/com.opera.Opera/cache/opera"}},
     .snap = {.data = {.on_linux = "snap/opera/current/.config/opera"},
              .cache = {.on_linux = "snap/opera/current/.cache/opera"}}},
    {.name = "Vivaldi",
     .short_name = "Vivaldi",
     .engine = Engine::Chromium,
     .native = {.data = {.on_macos = "Library/Application Support/Vivaldi", .on_linux = ".config/vivaldi"},
                .cache = {.on_macos = "Library/Caches/Vivaldi", .on_linux = ".cache/vivaldi"}},
     .flatpak = {.data = {.on_linux = ".var/app/com.vivaldi.Vivaldi/config/vivaldi"},
                 .cache = {.on_linux = ".var/app/com.vivaldi.Vivaldi/cache/vivaldi"}},
     .snap = {.data = {.on_linux = "snap/vivaldi/current/.config/vivaldi"},
              .cache = {.on_linux = "snap/vivaldi/current/.cache/vivaldi"}}},
    // Mac only.
    {.name = "Arc",
     .short_name = "Arc",
     .engine = Engine::Chromium,
     .listing = Listing::TracesOnly,
     .native = {.data = {.on_macos = "Library/Application Support/Arc/User Data"},
                .cache = {.on_macos = "Library/Caches/Arc/User Data"}}},
    // Mac only: the history database itself.
    {.name = "Safari",
     .short_name = "Safari",
     .engine = Engine::Safari,
     .native = {.data = {.on_macos = "Library/Safari/History.db"}}},
    {.name = "Firefox",
     .short_name = "Firefox",
     .engine = Engine::Firefox,
     .native = {.data = {.on_macos = "Library/Application Support/Firefox", .on_linux = ".mozilla/firefox"}},
     // Where releases from 147 on create a new installation's profiles.
     .xdg = {.data = {.on_linux = ".config/mozilla/firefox"}},
     .flatpak = {.data = {.on_linux = ".var/app/org.mozilla.firefox/.mozilla/firefox"}},
     .snap = {.data = {.on_linux = "snap/firefox/common/.mozilla/firefox"}}},
    // Release channels and packages: a record where they are installed. Chrome's user-data folders per channel:
    // docs/user_data_dir.md in the Chromium source.
    {.name = "Chrome Beta",
     .short_name = "Chrome Beta",
     .engine = Engine::Chromium,
     .listing = Listing::WhenInstalled,
     .native = {.data = {.on_macos = "Library/Application Support/Google/Chrome Beta",
                         .on_linux = ".config/google-chrome-beta"},
                .cache = {.on_macos = "Library/Caches/Google/Chrome Beta", .on_linux = ".cache/google-chrome-beta"}}},
    {.name = "Chrome Dev",
     .short_name = "Chrome Dev",
     .engine = Engine::Chromium,
     .listing = Listing::WhenInstalled,
     .native = {.data = {.on_macos = "Library/Application Support/Google/Chrome Dev",
                         .on_linux = ".config/google-chrome-unstable"},
                .cache = {.on_macos = "Library/Caches/Google/Chrome Dev", .on_linux = ".cache/google-chrome-unstable"}}},
    {.name = "Microsoft Edge Beta",
     .short_name = "Edge Beta",
     .engine = Engine::Chromium,
     .listing = Listing::WhenInstalled,
     .native = {.data = {.on_macos = "Library/Application Support/Microsoft Edge Beta",
                         .on_linux = ".config/microsoft-edge-beta"},
                .cache = {.on_macos = "Library/Caches/Microsoft Edge Beta", .on_linux = ".cache/microsoft-edge-beta"}}},
    {.name = "Microsoft Edge Dev",
     .short_name = "Edge Dev",
     .engine = Engine::Chromium,
     .listing = Listing::WhenInstalled,
     .native = {.data = {.on_macos = "Library/Application Support/Microsoft Edge Dev",
                         .on_linux = ".config/microsoft-edge-dev"},
                .cache = {.on_macos = "Library/Caches/Microsoft Edge Dev", .on_linux = ".cache/microsoft-edge-dev"}}},
    // The Flathub package of ungoogled-chromium (Linux only; on a Mac it
    // shares Chromium's folders).
    {.name = "ungoogled-chromium",
     .short_name = "ungoogled-chromium",
     .engine = Engine::Chromium,
     .listing = Listing::WhenInstalled,
     .flatpak = {.data = {.on_linux = ".var/app/io.github.ungoogled_software.ungoogled_chromium/config/chromium"},
                 .cache = {.on_linux = ".var/app/io.github.ungoogled_software.ungoogled_chromium/cache/chromium"}}},
    // Firefox forks that keep Firefox's profile layout (profiles.ini and its
    // profile folders), in the folders their packages use.
    {.name = "LibreWolf",
     .short_name = "LibreWolf",
     .engine = Engine::Firefox,
     .listing = Listing::WhenInstalled,
     .native = {.data = {.on_macos = "Library/Application Support/librewolf", .on_linux = ".librewolf"}},
     .flatpak = {.data = {.on_linux = ".var/app/io.gitlab.librewolf-community/.librewolf"}}},
    {.name = "Waterfox",
     .short_name = "Waterfox",
     .engine = Engine::Firefox,
     .listing = Listing::WhenInstalled,
     .native = {.data = {.on_macos = "Library/Application Support/Waterfox", .on_linux = ".waterfox"}},
     .flatpak = {.data = {.on_linux = ".var/app/net.waterfox.waterfox/.waterfox"}}},
    {.name = "Floorp",
     .short_name = "Floorp",
     .engine = Engine::Firefox,
     .listing = Listing::WhenInstalled,
     .native = {.data = {.on_macos = "Library/Application Support/Floorp", .on_linux = ".floorp"}},
     .flatpak = {.data = {.on_linux = ".var/app/one.ablaze.floorp/.floorp"}}},
};

// info() indexes the table by a BrowserKind's value, so every enumerator up to Firefox must name a
// row of the built-in table.
static_assert(static_cast<std::size_t>(BrowserKind::Firefox) < std::size(BUILTIN_BROWSERS));

std::deque<BrowserInfo>& rows() {
  // A deque, so appending or removing a row at the end leaves the other rows in place and
  // references from info() and catalog() stay valid.
  static std::deque<BrowserInfo> all(std::begin(BUILTIN_BROWSERS), std::end(BUILTIN_BROWSERS));
  return all;
}

// Kinds are "", "XDG", "Flatpak" and "Snap"; any other name gives nullptr. The pointer refers into
// the row itself.
const Install* install_named(const BrowserInfo& row, std::string_view home_kind) {
  for (const BrowserHome& h : homes(row))
    if (h.kind == home_kind) return h.install;
  return nullptr;
}

}  // namespace

// Includes any rows added by ExtraRowForTest while it lives.
const std::deque<BrowserInfo>& catalog() { return rows(); }

// No bounds check: kind must be the index of an existing row.
const BrowserInfo& info(BrowserKind kind) { return rows()[static_cast<std::size_t>(kind)]; }

std::string_view display_name(BrowserKind kind) { return info(kind).name; }

std::array<BrowserHome, 4> homes(const BrowserInfo& row) {
  // This order (native, XDG, Flatpak, Snap) is the order installed_homes and installed_profiles
  // visit, so the first home to list a folder keeps it. The pointers refer into row and live as
  // long as it does.
  return {{{&row.native, ""}, {&row.xdg, "XDG"}, {&row.flatpak, "Flatpak"}, {&row.snap, "Snap"}}};
}

std::optional<fs::path> data_location(BrowserKind kind, std::string_view home_kind) {
  const Install* install = install_named(info(kind), home_kind);
  // Nothing when home_kind names no home of this browser.
  return install ? platform::location(install->data) : std::nullopt;
}

std::optional<fs::path> cache_location(BrowserKind kind, std::string_view home_kind) {
  const Install* install = install_named(info(kind), home_kind);
  return install ? platform::location(install->cache) : std::nullopt;
}

std::vector<BrowserKind> inventory_kinds() {
  std::vector<BrowserKind> out;
  const auto& all = rows();
  for (std::size_t i = 0; i < all.size(); ++i) {
    const BrowserInfo& row = all[i];
    const auto kind = static_cast<BrowserKind>(i);
    // Always rows are listed unconditionally, WhenInstalled rows only when installed_homes finds a
    // data path of theirs; any other listing, such as TracesOnly, is left out.
    if (row.listing == Listing::Always || (row.listing == Listing::WhenInstalled && !installed_homes(kind).empty()))
      out.push_back(kind);
  }
  return out;
}

// The size before the push is the new row's index. The destructor pops the last row, so these
// objects must end in reverse order of creation, with no other row appended meanwhile.
ExtraRowForTest::ExtraRowForTest(const BrowserInfo& row) : kind_(static_cast<BrowserKind>(rows().size())) {
  rows().push_back(row);
}

ExtraRowForTest::~ExtraRowForTest() { rows().pop_back(); }

// Paths come in home order; a home whose data location gives nothing is skipped.
std::vector<fs::path> installed_homes(BrowserKind kind) {
  std::vector<fs::path> out;
  for (const BrowserHome& home : homes(info(kind))) {
    auto p = platform::location(home.install->data);
    std::error_code ec;
    // Any kind of entry counts, including a dangling link.
    if (p && fs::exists(fs::symlink_status(*p, ec))) out.push_back(std::move(*p));
  }
  return out;
}

std::vector<BrowserProfile> chromium_profiles_in(const fs::path& data) {
  std::vector<BrowserProfile> out;
  // A data folder that itself holds profile files is a profile of its own, named after that
  // folder; names are repaired to valid UTF-8 for display only, while the path keeps the raw
  // bytes.
  if (holds_profile_files(data)) out.push_back({sanitize_utf8(data.filename().native()), data, {}});
  std::vector<std::string> names;
  // A name from "Local State" only needs to be a folder; the scan below is stricter, taking
  // "Default" or "Profile N" and only with profile files inside.
  if (auto listed = local_state_profiles(data)) {
    for (auto& name : *listed)
      if (is_folder(data / name)) names.push_back(std::move(name));
  } else {
    for (const fs::path& entry : list_folder(data)) {
      std::string name = entry.filename().native();
      if ((name == "Default" || profile_number(name)) && is_folder(entry) && holds_profile_files(entry))
        names.push_back(std::move(name));
    }
    // A bare "Default" folder still is the default profile when nothing else is.
    if (names.empty() && out.empty() && is_folder(data / "Default")) names.push_back("Default");
  }
  // Both sources are sorted alike, after the data folder's own entry.
  std::sort(names.begin(), names.end(), chromium_order);
  for (auto& name : names) out.push_back({sanitize_utf8(name), data / name, {}});
  return out;
}

std::vector<BrowserProfile> firefox_profiles_in(const fs::path& root) {
  std::vector<BrowserProfile> out;
  // Example: Path=Profiles/abc.default with IsRelative=1 gives root/Profiles/abc.default;
  // IsRelative=0 takes the path as it stands, but only when it is absolute, and a path that leaves
  // root is skipped.
  if (const auto ini = read_small_file(root / "profiles.ini")) {
    for (const IniProfile& p : read_profiles_ini(*ini)) {
      fs::path folder(p.path);
      if (p.relative) {
        if (!stays_below(folder)) continue;
        folder = root / folder;
      } else if (!folder.is_absolute()) {
        continue;
      }
      if (!is_folder(folder)) continue;
      // Without a Name the folder's own name labels the profile.
      std::string name = p.name.empty() ? folder.filename().native() : p.name;
      out.push_back({sanitize_utf8(name), std::move(folder), {}});
    }
    // When profiles.ini is missing or none of its entries is an existing folder, both root and
    // root/Profiles are scanned instead.
    if (!out.empty()) return out;
  }
  for (const fs::path& dir : {root, root / "Profiles"})
    for (fs::path& entry : list_folder(dir))
      if (path_exists(entry / FIREFOX_HISTORY_FILE) && !is_folder(entry / FIREFOX_HISTORY_FILE))
        out.push_back({sanitize_utf8(entry.filename().native()), std::move(entry), {}});
  return out;
}

fs::path history_database(BrowserKind kind, const BrowserProfile& profile) {
  // Safari's profile folder is the folder of its history database (see installed_profiles), so
  // appending "History.db" after the switch gives back the database path.
  switch (info(kind).engine) {
    case Engine::Chromium:
      return profile.folder / "History";
    case Engine::Firefox:
      return profile.folder / FIREFOX_HISTORY_FILE;
    case Engine::Safari:
      break;
  }
  return profile.folder / "History.db";
}

// For each home in order, finds the profiles of the engine's layout, drops folders already found
// through an earlier home, then attaches the cache folder and the home's label.
std::vector<BrowserProfile> installed_profiles(BrowserKind kind) {
  const BrowserInfo& b = info(kind);
  std::vector<BrowserProfile> out;
  for (const BrowserHome& home : homes(b)) {
    const auto data = platform::location(home.install->data);
    if (!data) continue;
    std::vector<BrowserProfile> found;
    switch (b.engine) {
      case Engine::Chromium:
        found = chromium_profiles_in(*data);
        break;
      case Engine::Firefox:
        found = firefox_profiles_in(*data);
        break;
      case Engine::Safari:
        // Safari's data location is the database file, so the profile is the folder holding it.
        if (path_exists(*data)) found.push_back({"Default", data->parent_path(), {}});
        break;
    }
    const auto cache_root = platform::location(home.install->cache);
    for (auto& p : found) {
      // The duplicate test uses folders, before labelling, so one folder seen through two homes is
      // listed once, under the first.
      if (already_listed(out, p.folder)) continue;
      if (cache_root) {
        // The cache mirrors the profile's place below the data folder. Example: data
        // ~/.config/chromium, profile ~/.config/chromium/Profile 2 and cache root
        // ~/.cache/chromium give ~/.cache/chromium/Profile 2/Cache/Cache_Data; the data folder
        // itself maps to the cache root.
        const fs::path rel = p.folder == *data ? fs::path() : p.folder.lexically_relative(*data);
        p.cache = (rel.empty() ? *cache_root : *cache_root / rel) / "Cache" / "Cache_Data";
      }
      p.name = labelled(std::move(p.name), home.kind);
      out.push_back(std::move(p));
    }
  }
  return out;
}

}  // namespace cw::browsers
