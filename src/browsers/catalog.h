// The one catalog of supported browsers: their display names, their engine,
// where each one's data lives (every install home the layout knows: the
// native one, then Flatpak, Snap and XDG homes) and which profiles each
// install holds. Every scan that reads a browser finds it here; locations
// themselves come from the platform layout table. Reads file status and the
// browsers' small profile lists ("Local State", "profiles.ini"); never opens
// a browser database and never writes.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/platform.h"

namespace cw::browsers {

namespace fs = std::filesystem;

enum class BrowserKind { Chrome, Chromium, Edge, Brave, Opera, Vivaldi, Arc, Safari, Firefox };

// How a browser stores its data (which statements and time base apply).
enum class Engine { Chromium, Safari, Firefox };

// One place a browser may be installed: its data folder and what the
// install is called in profile labels ("" for the native install).
struct BrowserHome {
  platform::Loc data;
  std::string_view kind;
  // Chromium family: the folder below which each profile's disk cache lies
  // ("<profile>/Cache/Cache_Data").
  std::optional<platform::Loc> cache = std::nullopt;
};

struct BrowserInfo {
  BrowserKind kind;
  // The name in records, events and reports ("Microsoft Edge").
  std::string_view name;
  // The shorter name in the prompt scan's source labels ("Edge").
  std::string_view short_name;
  Engine engine;
  // Chromium family: user-data folders. Safari: the history database.
  // Firefox: folders holding "profiles.ini". Native install first.
  std::span<const BrowserHome> homes;
};

// Catalog order.
extern const std::array<BrowserInfo, 9> BROWSERS;

const BrowserInfo& info(BrowserKind kind);
std::string_view display_name(BrowserKind kind);

// The Chromium-family browsers of the browser inventory and the history run,
// in their scan order (Arc is searched for AI traces only).
inline constexpr std::array<BrowserKind, 6> INVENTORY_CHROMIUM_KINDS = {
    BrowserKind::Chrome, BrowserKind::Chromium, BrowserKind::Edge,
    BrowserKind::Brave,  BrowserKind::Opera,    BrowserKind::Vivaldi};

// Every browser of the inventory, in record order.
inline constexpr std::array<BrowserKind, 8> INVENTORY_KINDS = {
    BrowserKind::Chrome, BrowserKind::Chromium, BrowserKind::Edge,   BrowserKind::Brave,
    BrowserKind::Opera,  BrowserKind::Vivaldi,  BrowserKind::Safari, BrowserKind::Firefox};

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
