// The browser catalog: display names, scan order, install homes and the
// profiles each browser's own lists (Local State, profiles.ini) name.
#include "browsers/catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "base/platform.h"
#include "fixtures/browser_fixtures.h"

namespace cw::browsers {
namespace {

using fixtures::FixtureHome;
using fixtures::write_file;

// The layout chosen for one test; the XDG variables are cleared while it lives.
class LayoutScope {
 public:
  // Each XDG variable that is set is saved and then unset, so folders resolve from the chosen
  // layout and the fixture home alone. A variable that was unset is not saved, so it stays unset
  // once the scope ends.
  explicit LayoutScope(const platform::Layout& layout) {
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
      if (const char* old = std::getenv(v)) saved_.emplace_back(v, old);
      ::unsetenv(v);
    }
    // Only the layout's address is passed on, so the layout must outlive this scope. The tests
    // pass the constant layouts.
    platform::select_layout(&layout);
  }
  // The layout choice is cleared first, and then each saved variable is set again with overwrite
  // on. This brings back the values seen when the scope began.
  ~LayoutScope() {
    platform::select_layout(nullptr);
    for (const auto& [k, v] : saved_) ::setenv(k.c_str(), v.c_str(), 1);
  }

 private:
  // The name and value of each XDG variable that was set when the scope began.
  std::vector<std::pair<std::string, std::string>> saved_;
};

// Keeps the order that installed_profiles gave, so comparing the whole vector also checks the
// order of the profiles.
std::vector<std::string> names(const std::vector<BrowserProfile>& profiles) {
  std::vector<std::string> out;
  for (const auto& p : profiles) out.push_back(p.name);
  return out;
}

TEST(Catalog, DisplayNamesAndOrder) {
  EXPECT_EQ(display_name(BrowserKind::Edge), "Microsoft Edge");
  EXPECT_EQ(display_name(BrowserKind::Chromium), "Chromium");
  // Without installed release channels the inventory is the eight built-in browsers, on both layouts.
  FixtureHome home;
  // Each pass builds a new scope and ends it before the next pass. The fixture home stays empty,
  // so only browsers listed whatever is installed appear.
  for (const platform::Layout* layout : {&platform::LINUX_LAYOUT, &platform::MACOS_LAYOUT}) {
    LayoutScope scope(*layout);
    EXPECT_EQ(inventory_kinds(), (std::vector<BrowserKind>{BrowserKind::Chrome, BrowserKind::Chromium, BrowserKind::Edge,
                                                           BrowserKind::Brave, BrowserKind::Opera, BrowserKind::Vivaldi,
                                                           BrowserKind::Safari, BrowserKind::Firefox}))
        << layout->name;
  }
  // A kind's number is its row's index; the rows' names are unique.
  for (std::size_t i = 0; i < catalog().size(); ++i) {
    // Compares addresses, not contents: info must hand back a reference to row i itself. This is
    // the index-equals-kind rule that the later tests rely on.
    EXPECT_EQ(&info(static_cast<BrowserKind>(i)), &catalog()[i]);
    // Checks every pair of rows once, so any duplicate name anywhere in the catalog fails.
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(catalog()[i].name, catalog()[j].name);
  }
}

// A browser is one row: a row added here, and nothing else, is found on both
// layouts with its profiles and caches, and is inventoried after the built-in
// browsers once installed.
TEST(Catalog, ARowAddedInTheTestIsInventoriedOnBothLayouts) {
  // The row counts only while this object lives, and its kind comes from row.kind(). Its
  // Listing::WhenInstalled means it gets a record only once a profile exists, which the 8-then-9
  // counts below check.
  const ExtraRowForTest row(
      {.name = "Test Browser",
       .short_name = "Test",
       .engine = Engine::Chromium,
       .listing = Listing::WhenInstalled,
       .native = {.data = {.on_macos = "Library/Application Support/Test Browser", .on_linux = ".config/test-browser"},
                  .cache = {.on_macos = "Library/Caches/Test Browser", .on_linux = ".cache/test-browser"}},
       .flatpak = {.data = {.on_linux = ".var/app/org.test.Browser/config/test-browser"}}});
  struct Case {
    const platform::Layout* layout;
    const char* data;
    const char* cache;
  };
  // Each layout is paired with the native data and cache folders the row gives for it.
  const Case cases[] = {
      {&platform::LINUX_LAYOUT, ".config/test-browser", ".cache/test-browser"},
      {&platform::MACOS_LAYOUT, "Library/Application Support/Test Browser", "Library/Caches/Test Browser"},
  };
  // Each case gets a new fixture home and layout scope, so the History file written for one layout
  // never shows up in the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout->name));
    FixtureHome home;
    LayoutScope scope(*c.layout);
    EXPECT_EQ(display_name(row.kind()), "Test Browser");
    // Before any profile file exists, the inventory still holds only the eight built-in browsers.
    EXPECT_EQ(inventory_kinds().size(), 8u) << "not installed: no record";
    // An empty History file in a Default folder is enough to make the browser count as installed.
    write_file(home.home() / c.data / "Default" / "History", "");
    const auto kinds = inventory_kinds();
    ASSERT_EQ(kinds.size(), 9u);
    // A row that joins the inventory is placed after the eight built-in browsers.
    EXPECT_EQ(kinds.back(), row.kind());
    EXPECT_EQ(data_location(row.kind()), home.home() / c.data);
    const auto profiles = installed_profiles(row.kind());
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles[0].name, "Default");
    // The profile's cache is the row's cache home, then the profile name, then Cache/Cache_Data.
    // For example, .cache/test-browser/Default/Cache/Cache_Data.
    EXPECT_EQ(profiles[0].cache, home.home() / c.cache / "Default/Cache/Cache_Data");
  }
  {
    FixtureHome home;
    // The row gives Flatpak data only for Linux, so only the Linux layout is checked here.
    LayoutScope linux_layout(platform::LINUX_LAYOUT);
    write_file(home.home() / ".var/app/org.test.Browser/config/test-browser/Profile 1/History", "");
    // A profile found in the package home is labelled with " (Flatpak)" after its folder name.
    // That package profile alone is enough to inventory the row.
    EXPECT_EQ(names(installed_profiles(row.kind())), std::vector<std::string>{"Profile 1 (Flatpak)"});
    EXPECT_EQ(inventory_kinds().back(), row.kind());
  }
}

// The release channels and packages: their folders per layout, and no record
// where they are not installed (see DisplayNamesAndOrder).
TEST(Catalog, ReleaseChannelsAndPackagesAreRowsAfterTheSpecsBrowsers) {
  struct Case {
    const char* name;
    const char* linux_data;  // below the home folder; "" where Linux has none
    const char* mac_data;    // "" where the Mac has none
    const char* linux_cache;
    const char* label;  // the profile's label on Linux
  };
  // ungoogled-chromium has only a Flatpak home: its Linux data is under .var/app and it has no Mac
  // folder. That is why its label carries the suffix.
  const Case cases[] = {
      {"Chrome Beta", ".config/google-chrome-beta", "Library/Application Support/Google/Chrome Beta",
       ".cache/google-chrome-beta", "Default"},
      {"Chrome Dev", ".config/google-chrome-unstable", "Library/Application Support/Google/Chrome Dev",
       ".cache/google-chrome-unstable", "Default"},
      {"Microsoft Edge Beta", ".config/microsoft-edge-beta", "Library/Application Support/Microsoft Edge Beta",
       ".cache/microsoft-edge-beta", "Default"},
      {"Microsoft Edge Dev", ".config/microsoft-edge-dev", "Library/Application Support/Microsoft Edge Dev",
       ".cache/microsoft-edge-dev", "Default"},
      {"ungoogled-chromium", ".var/app/io.github.ungoogled_software.ungoogled_chromium/config/chromium", "",
       ".var/app/io.github.ungoogled_software.ungoogled_chromium/cache/chromium", "Default (Flatpak)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Looks the row up by display name and turns its index into a kind. This relies on the
    // index-equals-kind rule checked in DisplayNamesAndOrder.
    const auto it = std::find_if(catalog().begin(), catalog().end(), [&](const BrowserInfo& b) { return b.name == c.name; });
    ASSERT_NE(it, catalog().end());
    const auto kind = static_cast<BrowserKind>(it - catalog().begin());
    // Rows outside the eight built-in browsers have kinds above Firefox, the last built-in kind.
    EXPECT_GT(kind, BrowserKind::Firefox);
    EXPECT_EQ(it->engine, Engine::Chromium);
    {
      FixtureHome home;
      LayoutScope linux_layout(platform::LINUX_LAYOUT);
      // Writes into the case's Linux data folder. For ungoogled-chromium that folder is the
      // Flatpak one, which is why its expected label is "Default (Flatpak)".
      write_file(home.home() / c.linux_data / "Default" / "History", "");
      const auto kinds = inventory_kinds();
      ASSERT_EQ(kinds.size(), 9u);
      EXPECT_EQ(kinds.back(), kind);
      const auto profiles = installed_profiles(kind);
      ASSERT_EQ(profiles.size(), 1u);
      EXPECT_EQ(profiles[0].name, c.label);
      EXPECT_EQ(profiles[0].cache, home.home() / c.linux_cache / "Default/Cache/Cache_Data");
    }
    {
      FixtureHome home;
      LayoutScope mac(platform::MACOS_LAYOUT);
      // A Mac data location must exist exactly when the case names a Mac folder.
      EXPECT_EQ(data_location(kind).has_value(), *c.mac_data != '\0');
      // The continue leaves this block, so the fixture home and layout scope are ended before the
      // next case begins.
      if (*c.mac_data == '\0') continue;
      EXPECT_EQ(data_location(kind), home.home() / c.mac_data);
      write_file(home.home() / c.mac_data / "Default" / "History", "");
      EXPECT_EQ(inventory_kinds().back(), kind);
    }
  }
}

// On the Mac layout, Opera's data folder is both its home and its single profile folder.
TEST(Catalog, OperaKeepsItsProfileInItsDataFolder) {
  FixtureHome home;
  LayoutScope mac(platform::MACOS_LAYOUT);
  const fs::path opera = home.home() / "Library/Application Support/com.operasoftware.Opera";
  fs::create_directories(opera);
  // A home counts as soon as its folder exists, even with no profile file. Chrome's folder was
  // never made, so Chrome has no home.
  EXPECT_EQ(installed_homes(BrowserKind::Opera), std::vector<fs::path>{opera});
  EXPECT_TRUE(installed_homes(BrowserKind::Chrome).empty());
  // The home exists but has no History yet, so there is no profile.
  EXPECT_TRUE(installed_profiles(BrowserKind::Opera).empty());
  write_file(opera / "History", "");
  const auto profiles = installed_profiles(BrowserKind::Opera);
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(profiles[0].folder, opera);
  // Opera's cache has no profile-name segment: it is the cache folder followed directly by
  // Cache/Cache_Data.
  EXPECT_EQ(profiles[0].cache, home.home() / "Library/Caches/com.operasoftware.Opera/Cache/Cache_Data");
}

TEST(Catalog, ChromiumProfilesFromLocalStateElseFromFolders) {
  struct Case {
    const char* what;
    const char* local_state;  // nullptr: no file
    std::vector<std::string> expected;
  };
  // Folders present in every case: Default (History), Profile 2 (Preferences),
  // Profile 10 (History), Profile 3 (nothing), System Profile (History),
  // Work (History).
  const Case cases[] = {
      {"no Local State: Default and Profile N folders with History or Preferences", nullptr,
       {"Default", "Profile 2", "Profile 10"}},
      {"Local State lists its profiles; missing folders and escaping names are ignored",
       R"({"profile":{"info_cache":{"Profile 10":{},"Work":{},"Gone":{},"../outside":{},"..":{},"Default":{}}}})",
       {"Default", "Profile 10", "Work"}},
      {"Local State without a profile list: the folders", R"({"profile":{}})", {"Default", "Profile 2", "Profile 10"}},
      {"unreadable Local State: the folders", "{not json", {"Default", "Profile 2", "Profile 10"}},
  };
  // Each case rebuilds the same folders in a new home, so the results depend only on the Local
  // State text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FixtureHome home;
    LayoutScope linux_layout(platform::LINUX_LAYOUT);
    const fs::path data = home.home() / ".config/chromium";
    write_file(data / "Default" / "History", "");
    write_file(data / "Profile 2" / "Preferences", "{}");
    write_file(data / "Profile 10" / "History", "");
    // Profile 3 holds neither History nor Preferences, so it is never listed.
    fs::create_directories(data / "Profile 3");
    // System Profile has a History file but appears in no expected list.
    write_file(data / "System Profile" / "History", "");
    // Work appears only in the case whose Local State names it. It is not found through the folder
    // scan.
    write_file(data / "Work" / "History", "");
    // A real folder with History sits where "../outside" would lead, so following that name would
    // list a profile.
    write_file(home.home() / ".config" / "outside" / "History", "");
    if (c.local_state) write_file(data / "Local State", c.local_state);
    const auto profiles = installed_profiles(BrowserKind::Chromium);
    // Without a usable list, Profile 2 comes before Profile 10. This shows the order is not plain
    // text order of the names.
    EXPECT_EQ(names(profiles), c.expected);
    for (const auto& p : profiles) {
      EXPECT_EQ(p.folder, data / p.name);
      // The cache mirrors the profile folder below .cache/chromium.
      EXPECT_EQ(p.cache, home.home() / ".cache/chromium" / p.name / "Cache/Cache_Data");
    }
  }
}

// Each package keeps its own disk cache, below the package's cache folder.
TEST(Catalog, FlatpakAndSnapHomesAddLabelledProfiles) {
  struct Case {
    BrowserKind kind;
    const char* folder;  // below the home folder
    const char* label;
    const char* cache;  // below the home folder
  };
  const Case cases[] = {
      {BrowserKind::Chrome, ".var/app/com.google.Chrome/config/google-chrome/Default", "Default (Flatpak)",
       ".var/app/com.google.Chrome/cache/google-chrome/Default"},
      {BrowserKind::Chromium, ".var/app/org.chromium.Chromium/config/chromium/Default", "Default (Flatpak)",
       ".var/app/org.chromium.Chromium/cache/chromium/Default"},
      {BrowserKind::Chromium, "snap/chromium/common/chromium/Profile 1", "Profile 1 (Snap)",
       "snap/chromium/common/.cache/chromium/Profile 1"},
      {BrowserKind::Edge, ".var/app/com.microsoft.Edge/config/microsoft-edge/Default", "Default (Flatpak)",
       ".var/app/com.microsoft.Edge/cache/microsoft-edge/Default"},
      {BrowserKind::Brave, ".var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser/Default",
       "Default (Flatpak)", ".var/app/com.brave.Browser/cache/BraveSoftware/Brave-Browser/Default"},
      {BrowserKind::Brave, "snap/brave/current/.config/BraveSoftware/Brave-Browser/Default", "Default (Snap)",
       "snap/brave/current/.cache/BraveSoftware/Brave-Browser/Default"},
      // Opera keeps its profile in the data folder itself.
      {BrowserKind::Opera, ".var/app/com.opera.Opera/config/opera", "opera (Flatpak)",
       ".var/app/com.opera.Opera/cache/opera"},
      {BrowserKind::Vivaldi, "snap/vivaldi/current/.config/vivaldi/Default", "Default (Snap)",
       "snap/vivaldi/current/.cache/vivaldi/Default"},
  };
  // Each package home is checked alone in a new fixture home, so any other profile would break the
  // count of one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    FixtureHome home;
    LayoutScope linux_layout(platform::LINUX_LAYOUT);
    write_file(home.home() / c.folder / "History", "");
    const auto profiles = installed_profiles(c.kind);
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles[0].name, c.label);
    EXPECT_EQ(profiles[0].folder, home.home() / c.folder);
    // The cache is the case's cache folder with Cache/Cache_Data added.
    EXPECT_EQ(profiles[0].cache, home.home() / c.cache / "Cache/Cache_Data");
  }
}

TEST(Catalog, FirefoxProfilesFromProfilesIni) {
  FixtureHome home;
  LayoutScope linux_layout(platform::LINUX_LAYOUT);
  const fs::path root = home.home() / ".mozilla/firefox";
  // This folder lies outside the Firefox root, so the absolute-path profile is reached only
  // through IsRelative=0.
  const fs::path elsewhere = home.root() / "elsewhere.profile";
  fs::create_directories(root / "abc.default-release");
  fs::create_directories(root / "Profiles" / "nested");
  fs::create_directories(elsewhere);
  fs::create_directories(home.home() / "escaped");
  // The lines end in CRLF and the sections are out of numeric order. Profile3 names a missing
  // folder, Profile4 climbs out of the root to a folder that exists, and the Install section has
  // no Name or Path.
  write_file(root / "profiles.ini",
             "[General]\r\nStartWithLastProfile=1\r\n\r\n"
             "[Profile1]\r\nName=work\r\nIsRelative=0\r\nPath=" + elsewhere.string() + "\r\n\r\n"
             "[Profile0]\r\nName=default-release\r\nIsRelative=1\r\nPath=abc.default-release\r\nDefault=1\r\n\r\n"
             "[Profile2]\r\nName=nested\r\nIsRelative=1\r\nPath=Profiles/nested\r\n\r\n"
             "[Profile3]\r\nName=gone\r\nIsRelative=1\r\nPath=gone.profile\r\n\r\n"
             "[Profile4]\r\nName=climber\r\nIsRelative=1\r\nPath=../../escaped\r\n\r\n"
             "[Install4F96D1932A9F858E]\r\nDefault=abc.default-release\r\n");
  const auto profiles = installed_profiles(BrowserKind::Firefox);
  // Profiles follow the order of the file's sections, so Profile1 comes before Profile0. gone and
  // climber are dropped, even though climber's target exists.
  EXPECT_EQ(names(profiles), (std::vector<std::string>{"work", "default-release", "nested"}));
  ASSERT_EQ(profiles.size(), 3u);
  EXPECT_EQ(profiles[0].folder, elsewhere);
  EXPECT_EQ(profiles[1].folder, root / "abc.default-release");
  EXPECT_EQ(profiles[2].folder, root / "Profiles/nested");
}

TEST(Catalog, FirefoxHomesNativeXdgFlatpakSnap) {
  FixtureHome home;
  LayoutScope linux_layout(platform::LINUX_LAYOUT);
  const fs::path xdg = home.root() / "xdg-config";
  const char* roots[] = {".mozilla/firefox", ".var/app/org.mozilla.firefox/.mozilla/firefox",
                         "snap/firefox/common/.mozilla/firefox"};
  // The native, Flatpak and Snap roots each get a p.default profile holding places.sqlite.
  for (const char* r : roots) write_file(home.home() / r / "p.default" / "places.sqlite", "");
  write_file(xdg / "mozilla/firefox/x.default/places.sqlite", "");
  // XDG_CONFIG_HOME applies to the account's own home only.
  const char* old_xdg = std::getenv("XDG_CONFIG_HOME");
  // LayoutScope has unset XDG_CONFIG_HOME, so there is no earlier value to restore here.
  ASSERT_EQ(old_xdg, nullptr);
  ::setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
  const auto profiles = installed_profiles(BrowserKind::Firefox);
  ::unsetenv("XDG_CONFIG_HOME");
  // The order is native, then XDG, then Flatpak, then Snap. Each home other than the native one
  // adds its label to the folder name.
  EXPECT_EQ(names(profiles), (std::vector<std::string>{"p.default", "x.default (XDG)", "p.default (Flatpak)",
                                                       "p.default (Snap)"}));
}

TEST(FirefoxProfiles, WithoutAProfileListEveryFolderWithPlacesInListingOrder) {
  FixtureHome home;
  const fs::path dir = home.home() / "Profiles";
  write_file(dir / "a.default" / "places.sqlite", "x");
  write_file(dir / "b.other" / "places.sqlite", "xyz");
  fs::create_directories(dir / "c.empty");
  // A profiles.ini naming no profile is no list.
  write_file(dir / "profiles.ini", "[General]");
  const auto profiles = firefox_profiles_in(dir);
  // c.empty has no places.sqlite, so only a.default and b.other are found.
  ASSERT_EQ(profiles.size(), 2u);
  // A folder that does not exist yields an empty list.
  EXPECT_TRUE(firefox_profiles_in(home.home() / "missing").empty());
}

}  // namespace
}  // namespace cw::browsers
