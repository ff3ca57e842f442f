// Home, temporary folder and layout lookups.
#include "base/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace cw::platform {
namespace {

// Saves an environment variable when constructed and restores it when destroyed, or unsets it if
// it was unset, so each test's setenv and unsetenv calls do not leak into later tests.
class EnvGuard {
 public:
  explicit EnvGuard(const char* name) : name_(name) {
    // getenv returns null for an unset variable; old_ then stays empty and the destructor unsets
    // the variable.
    if (const char* v = std::getenv(name)) old_ = v;
  }
  ~EnvGuard() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Platform, HomeComesFromHomeElseTheAccountDatabase) {
  EnvGuard g("HOME");
  // A set HOME is used as given, with no check that the folder exists.
  setenv("HOME", "/some/fixture", 1);
  EXPECT_EQ(home_dir(), fs::path("/some/fixture"));
  unsetenv("HOME");
  // With HOME unset the account database answers; the test checks only that some non-empty path
  // comes back.
  auto h = home_dir();
  ASSERT_TRUE(h.has_value());
  EXPECT_FALSE(h->empty());
}

TEST(Platform, TempDirPrefersTmpdirThenRuntimeDirThenTmp) {
  EnvGuard a("TMPDIR"), b("XDG_RUNTIME_DIR");
  setenv("TMPDIR", "/t1", 1);
  setenv("XDG_RUNTIME_DIR", "/t2", 1);
  EXPECT_EQ(temp_dir(), fs::path("/t1"));
  // An empty TMPDIR counts as unset, so the lookup moves on to XDG_RUNTIME_DIR.
  setenv("TMPDIR", "", 1);
  EXPECT_EQ(temp_dir(), fs::path("/t2"));
  unsetenv("XDG_RUNTIME_DIR");
  // With both variables unavailable the answer is the fixed /tmp.
  EXPECT_EQ(temp_dir(), fs::path("/tmp"));
}

// Selects a layout and home for one test and restores the defaults after.
class Selection {
 public:
  // The destructor passes nullptr and an empty path, which the tests below show mean the running
  // system's layout and the account's own home.
  Selection(const Layout* layout, const fs::path& home) {
    select_layout(layout);
    select_home(home);
  }
  ~Selection() {
    select_layout(nullptr);
    select_home({});
  }
};

// Catalog rows' places, as a browser row writes them.
constexpr Place CHROME_DATA = {.on_macos = "Library/Application Support/Google/Chrome",
                               .on_linux = ".config/google-chrome"};
// Places give a relative path for each system; an omitted member (on_linux in SAFARI_HISTORY) is
// empty, so that system has no such location.
constexpr Place CHROME_CACHE = {.on_macos = "Library/Caches/Google/Chrome", .on_linux = ".cache/google-chrome"};
constexpr Place SAFARI_HISTORY = {.on_macos = "Library/Safari/History.db"};

TEST(Platform, LayoutRowsMatchTheirEnumAndResolveBelowHome) {
  // CLEARWARDEN_LAYOUT is unset so that only the explicit selection decides the layout.
  EnvGuard g("HOME"), e("CLEARWARDEN_LAYOUT");
  unsetenv("CLEARWARDEN_LAYOUT");
  setenv("HOME", "/h", 1);
  for (const Layout* layout : {&MACOS_LAYOUT, &LINUX_LAYOUT}) {
    // Loc::Count_ bounds the loop, so every enumerator is checked in both layouts.
    for (std::size_t i = 0; i < static_cast<std::size_t>(Loc::Count_); ++i) {
      const LayoutEntry& row = layout->entries[i];
      // Each row must sit at the index of its own Loc, because lookups index entries by the enum
      // value.
      EXPECT_EQ(static_cast<std::size_t>(row.loc), i) << layout->name << " " << row.path;
      // Every location exists on at least one kind of system (Flatpak, Snap
      // and the Electron cache folders are Linux's only).
      EXPECT_FALSE(MACOS_LAYOUT.entries[i].path.empty() && LINUX_LAYOUT.entries[i].path.empty()) << i;
      if (!row.path.empty()) {
        // The absolute flag must agree with the path's leading slash; an empty path means the
        // location is absent and is skipped.
        EXPECT_EQ(row.absolute, row.path.front() == '/') << row.path;
      }
    }
  }
  // With an empty home, the home-relative Chrome place resolves under HOME, which is /h here.
  Selection mac(&MACOS_LAYOUT, {});
  EXPECT_EQ(location(CHROME_DATA), fs::path("/h/Library/Application Support/Google/Chrome"));
  // The Mac's absolute folders are not this Linux machine's.
  EXPECT_EQ(location(Loc::SystemCacheRoot), std::nullopt);
  // An override supplies an absolute path even when the layout would give none; passing an empty
  // path removes it again.
  override_absolute_location(Loc::SystemCacheRoot, "/fixture/folders");
  EXPECT_EQ(location(Loc::SystemCacheRoot), fs::path("/fixture/folders"));
  override_absolute_location(Loc::SystemCacheRoot, {});
  EXPECT_EQ(location(Loc::SystemCacheRoot), std::nullopt);
}

TEST(Platform, ActiveLayoutFromSelectionElseEnvironmentElseTheRunningSystem) {
  EnvGuard e("CLEARWARDEN_LAYOUT");
  struct Case {
    const Layout* selected;
    const char* env;  // nullptr: unset
    const Layout* want;
    bool env_ok;
  };
  // The explicit selection beats the environment, an empty value counts as unset, and unknown or
  // differently cased names fall back to the native layout while check_layout_env reports them.
  const Case cases[] = {
      {nullptr, nullptr, &LINUX_LAYOUT, true},
      {nullptr, "macos", &MACOS_LAYOUT, true},
      {nullptr, "linux", &LINUX_LAYOUT, true},
      {nullptr, "", &LINUX_LAYOUT, true},
      {&LINUX_LAYOUT, "macos", &LINUX_LAYOUT, true},  // the option wins
      {&MACOS_LAYOUT, "linux", &MACOS_LAYOUT, true},
      {&MACOS_LAYOUT, nullptr, &MACOS_LAYOUT, true},
      {nullptr, "windows", &LINUX_LAYOUT, false},
      {nullptr, "MacOS", &LINUX_LAYOUT, false},
  };
  // Every expected result below assumes the tests run on Linux.
  ASSERT_EQ(&native_layout(), &LINUX_LAYOUT);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.env ? c.env : "(unset)") + " / " +
                 std::string(c.selected ? c.selected->name : "(none)"));
    if (c.env) setenv("CLEARWARDEN_LAYOUT", c.env, 1);
    else unsetenv("CLEARWARDEN_LAYOUT");
    // Built after the environment change so each case starts with its own selection; the
    // destructor restores the defaults before the next case.
    Selection sel(c.selected, {});
    EXPECT_EQ(&active_layout(), c.want);
    const auto check = check_layout_env();
    EXPECT_EQ(check.ok, c.env_ok);
    if (!check.ok) {
      EXPECT_NE(check.error.find("macos or linux"), std::string::npos) << check.error;
    }
  }
  EXPECT_EQ(layout_named("macos"), &MACOS_LAYOUT);
  EXPECT_EQ(layout_named("linux"), &LINUX_LAYOUT);
  // Layout names are matched case-sensitively, and the empty name matches none.
  EXPECT_EQ(layout_named("Linux"), nullptr);
  EXPECT_EQ(layout_named(""), nullptr);
}

TEST(Platform, AbsoluteLocationsOnlyForTheNativeLayoutAndTheAccountsOwnHome) {
  EnvGuard g("HOME"), e("CLEARWARDEN_LAYOUT");
  unsetenv("CLEARWARDEN_LAYOUT");
  // The temporary folder stands as the account's own home through HOME, so naming it explicitly
  // can be compared with selecting no home.
  const fs::path own = fs::temp_directory_path();
  setenv("HOME", own.c_str(), 1);
  struct Case {
    const Layout* layout;
    fs::path home;
    bool absolute;
  };
  const Case cases[] = {
      {nullptr, {}, true},
      {&LINUX_LAYOUT, own, true},  // naming one's own home changes nothing
      {&LINUX_LAYOUT, "/mnt/backup/home", false},
      {&MACOS_LAYOUT, {}, false},
      {&MACOS_LAYOUT, "/mnt/backup/home", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.layout ? c.layout->name : "(native)") + " " + c.home.string());
    Selection sel(c.layout, c.home);
    EXPECT_EQ(absolute_locations_apply(), c.absolute);
    // ApplicationsDir exists only while absolute locations apply and the active layout is Linux.
    EXPECT_EQ(location(Loc::ApplicationsDir).has_value(), c.absolute && &active_layout() == &LINUX_LAYOUT);
    // home_dir gives the selected home, or HOME when none is selected.
    EXPECT_EQ(home_dir(), c.home.empty() ? own : c.home);
    // A home-relative location follows the selected home.
    EXPECT_EQ(location(Place{.on_macos = ".claude", .on_linux = ".claude"}), (c.home.empty() ? own : c.home) / ".claude");
  }
}

TEST(Platform, LinuxLocationsFollowXdgBaseFoldersOnlyForTheOwnHome) {
  EnvGuard g("HOME"), e("CLEARWARDEN_LAYOUT"), c("XDG_CONFIG_HOME"), k("XDG_CACHE_HOME"), d("XDG_DATA_HOME");
  unsetenv("CLEARWARDEN_LAYOUT");
  setenv("HOME", "/h", 1);
  Selection linux(&LINUX_LAYOUT, {});
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("XDG_CACHE_HOME");
  unsetenv("XDG_DATA_HOME");
  // With the XDG variables unset, config locations fall back to HOME/.config.
  EXPECT_EQ(location(Loc::CursorCache), fs::path("/h/.config/Cursor/Cache"));
  // Data locations fall back to HOME/.local/share.
  EXPECT_EQ(location(Loc::BackupsDir), fs::path("/h/.local/share/clearwarden/backups"));
  setenv("XDG_DATA_HOME", "/x/data", 1);
  EXPECT_EQ(location(Loc::BackupsDir), fs::path("/x/data/clearwarden/backups"));
  // Only XDG_DATA_HOME is set so far, so cache places still use HOME/.cache.
  EXPECT_EQ(location(CHROME_CACHE), fs::path("/h/.cache/google-chrome"));
  setenv("XDG_CONFIG_HOME", "/x/conf", 1);
  setenv("XDG_CACHE_HOME", "/x/cache", 1);
  EXPECT_EQ(location(Loc::CursorCache), fs::path("/x/conf/Cursor/Cache"));
  // ApplicationSupport is the config base folder itself.
  EXPECT_EQ(location(Loc::ApplicationSupport), fs::path("/x/conf"));
  EXPECT_EQ(location(CHROME_CACHE), fs::path("/x/cache/google-chrome"));
  // A place outside any base folder, such as .claude, stays directly under HOME.
  EXPECT_EQ(location(Place{.on_macos = ".claude", .on_linux = ".claude"}), fs::path("/h/.claude"));
  // Relative values are ignored, as the XDG base directory rules say.
  setenv("XDG_CONFIG_HOME", "conf", 1);
  EXPECT_EQ(location(Loc::CursorCache), fs::path("/h/.config/Cursor/Cache"));
  // Another home's data lies in its own .config, whatever this account's variables say.
  setenv("XDG_CONFIG_HOME", "/x/conf", 1);
  // Once another home is selected, XDG_CONFIG_HOME is ignored even though it is absolute and set.
  select_home("/mnt/other");
  EXPECT_EQ(location(Loc::CursorCache), fs::path("/mnt/other/.config/Cursor/Cache"));
  // Locations Linux does not have answer nothing.
  EXPECT_EQ(location(SAFARI_HISTORY), std::nullopt);
  // A Loc whose Linux row is empty resolves to nothing, just as a place with no on_linux does.
  EXPECT_EQ(location(Loc::ChatGptCache), std::nullopt);
}

// A catalog row's place resolves by the layout's rules: its path on the active
// layout, below the selected home, absolute ones only on this machine's own
// layout and home.
TEST(Platform, PlacesResolveOnTheActiveLayout) {
  EnvGuard g("HOME"), e("CLEARWARDEN_LAYOUT"), c("XDG_CONFIG_HOME"), k("XDG_CACHE_HOME");
  unsetenv("CLEARWARDEN_LAYOUT");
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("XDG_CACHE_HOME");
  const fs::path own = fs::temp_directory_path();
  setenv("HOME", own.c_str(), 1);
  // This place is absolute on both systems, so it resolves only on the native layout with the own
  // home.
  constexpr Place SYSTEM = {.on_macos = "/Library/Thing", .on_linux = "/usr/share/thing"};
  {
    Selection linux(&LINUX_LAYOUT, {});
    // path_on returns the layout's raw relative text, without the home or the XDG folders applied.
    EXPECT_EQ(path_on(CHROME_DATA, active_layout()), ".config/google-chrome");
    EXPECT_EQ(location(CHROME_DATA), own / ".config/google-chrome");
    EXPECT_EQ(location(SYSTEM), fs::path("/usr/share/thing"));
    setenv("XDG_CONFIG_HOME", "/x/conf", 1);
    EXPECT_EQ(location(CHROME_DATA), fs::path("/x/conf/google-chrome"));
    unsetenv("XDG_CONFIG_HOME");
  }
  {
    Selection other(&LINUX_LAYOUT, "/mnt/other");
    EXPECT_EQ(location(CHROME_DATA), fs::path("/mnt/other/.config/google-chrome"));
    // Another home also turns off absolute places, even on the native layout.
    EXPECT_EQ(location(SYSTEM), std::nullopt);
  }
  {
    Selection mac(&MACOS_LAYOUT, {});
    EXPECT_EQ(path_on(CHROME_CACHE, active_layout()), "Library/Caches/Google/Chrome");
    EXPECT_EQ(location(SAFARI_HISTORY), own / "Library/Safari/History.db");
    EXPECT_EQ(location(SYSTEM), std::nullopt);
  }
}

}  // namespace
}  // namespace cw::platform
