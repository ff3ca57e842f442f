// The one catalog of supported browsers: one row per browser with its display
// names, its engine and, per layout, where each install's data and cache lie
// (the native one, then XDG, Flatpak and Snap homes), and which profiles each
// install holds. Every scan that reads a browser finds it here; the rows'
// places are resolved by platform::location(). Reads file status and the
// browsers' small profile lists ("Local State", "profiles.ini"); never opens
// a browser database and never writes.
// Formats: docs/formats.md, "Chromium Local State", "Firefox profiles.ini", "Chromium-family
// user-data folders per browser".
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/platform.h"

namespace cw::browsers {

namespace fs = std::filesystem;

// A browser: the index of its row in the catalog. The browsers code names
// have an enumerator (their rows' order, which erase backups record); the
// rows after them (release channels, packages) need none.
enum class BrowserKind : std::uint8_t { Chrome, Chromium, Edge, Brave, Opera, Vivaldi, Arc, Safari, Firefox };

// How a browser stores its data (which statements and time base apply).
enum class Engine { Chromium, Safari, Firefox };

// Which scans read a browser.
enum class Listing {
  // One inventory record on every layout, installed or not (the browsers
  // the interface has always shown), and the other scans.
  Always,
  // One inventory record where one of its data folders exists on this
  // layout and home (release channels and packages: no "not installed"
  // record on every machine), and the other scans.
  WhenInstalled,
  // Searched for AI traces only (Arc).
  TracesOnly,
};

// One install of a browser: its data folder and, for the Chromium family,
// the folder below which each profile's disk cache lies
// ("<profile>/Cache/Cache_Data"). Empty places where there is none.
struct Install {
  platform::Place data;
  platform::Place cache;
};

// One row of the catalog: everything that makes a browser. Adding a browser
// (or a release channel, or a package) is adding a row to BUILTIN_BROWSERS
// in catalog.cpp; every scan, the erase targets and the records follow.
struct BrowserInfo {
  // The name in records, events and reports ("Microsoft Edge").
  std::string_view name;
  // The shorter name in the prompt scan's source labels ("Edge").
  std::string_view short_name;
  Engine engine;
  Listing listing = Listing::Always;
  // Chromium family: user-data folders (the folder holding "Local State" and
  // one folder per profile; Opera keeps its one profile in the folder
  // itself). Safari: the history database. Firefox: folders holding
  // "profiles.ini". Flatpak keeps an app's XDG folders below
  // ~/.var/app/<app id>/; a Snap below ~/snap/<name>/current/ (its
  // revision's data), unless the package moved the profile to the
  // revision-independent common/ folder. `xdg`: a second native home below
  // ~/.config (Firefox from release 147).
  Install native;
  Install xdg = {};
  Install flatpak = {};
  Install snap = {};
};

// Every row, in catalog order (a kind's number is its row's index).
const std::deque<BrowserInfo>& catalog();

const BrowserInfo& info(BrowserKind kind);
std::string_view display_name(BrowserKind kind);

// One install home of a row, as labelled in profile names ("" for native).
struct BrowserHome {
  const Install* install;
  std::string_view kind;
};
// The row's installs in their search order: native, XDG, Flatpak, Snap.
std::array<BrowserHome, 4> homes(const BrowserInfo& row);

// The data folder (Safari: the history database) and the cache folder of one
// install of `kind` on the active layout and home; absent where the layout
// has none. Fixtures write below these.
std::optional<fs::path> data_location(BrowserKind kind, std::string_view home_kind = "");
std::optional<fs::path> cache_location(BrowserKind kind, std::string_view home_kind = "");

// The browsers of the inventory on the active layout and home, in record
// order (catalog order): every Listing::Always row and every
// Listing::WhenInstalled row with a data folder that exists
// (installed_homes).
std::vector<BrowserKind> inventory_kinds();

// Tests only: a row appended to the catalog while the object lives (the
// newest one first removed). Not thread-safe against scans in progress.
class ExtraRowForTest {
 public:
  explicit ExtraRowForTest(const BrowserInfo& row);
  ~ExtraRowForTest();
  ExtraRowForTest(const ExtraRowForTest&) = delete;
  ExtraRowForTest& operator=(const ExtraRowForTest&) = delete;
  BrowserKind kind() const { return kind_; }

 private:
  BrowserKind kind_;
};

// One profile of an installed browser.
struct BrowserProfile {
  // The label in records: the profile's folder name ("Default",
  // "Profile 1"), Firefox's profile name from profiles.ini, followed by
  // " (Flatpak)", " (Snap)" or " (XDG)" for another install home.
  std::string name;
  // The profile folder (Safari: the folder holding its history database).
  fs::path folder;
  // The profile's disk-cache folder; empty when the layout names none.
  fs::path cache;
};

// The data folders of `kind` that exist, native install first.
std::vector<fs::path> installed_homes(BrowserKind kind);

// Every profile of `kind` on this home, install homes in catalog order:
//  - Chromium family: the data folder itself when it holds "History" or
//    "Preferences" (Opera keeps its profile there); then the folders that
//    "Local State" names in profile.info_cache, else every "Default" or
//    "Profile N" folder holding "History" or "Preferences" (else a bare
//    "Default" folder, when nothing else is a profile). "Default"
//    first, then "Profile N" by number, then the rest by name. A name that
//    is not one plain folder name (a "/" in it, "." or "..") is ignored.
//  - Firefox: the profiles "profiles.ini" lists (relative paths below its
//    folder, absolute ones as written; a relative path that climbs out with
//    ".." is ignored), in file order, when their folder exists; without a
//    profiles.ini (or one listing none), every entry of the folder (and of its "Profiles" folder)
//    holding "places.sqlite", in listing order.
//  - Safari: the folder of its history database when the database exists.
// A profile folder reached twice (two homes naming the same folder) is
// listed once.
std::vector<BrowserProfile> installed_profiles(BrowserKind kind);

// The Firefox rule for one folder holding profiles.ini (or profiles).
std::vector<BrowserProfile> firefox_profiles_in(const fs::path& root);
// The Chromium rule for one user-data folder.
std::vector<BrowserProfile> chromium_profiles_in(const fs::path& data);

inline constexpr std::string_view FIREFOX_HISTORY_FILE = "places.sqlite";

// The history database of a profile of `kind` (Chromium family "History",
// Firefox "places.sqlite", Safari "History.db"); whether it exists is not
// tested.
fs::path history_database(BrowserKind kind, const BrowserProfile& profile);

}  // namespace cw::browsers
