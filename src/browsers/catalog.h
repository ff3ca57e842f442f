// The one catalog of supported browsers: their display names, their engine,
// and which layout location holds each one's profile, history or cache. Every
// scan that reads a browser finds it here; locations themselves come from the
// platform layout table. Reads nothing but file status.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "base/platform.h"

namespace cw::browsers {

namespace fs = std::filesystem;

enum class BrowserKind { Chrome, Edge, Brave, Opera, Vivaldi, Arc, Safari, Firefox };

// How a browser stores its data (which statements and time base apply).
enum class Engine { Chromium, Safari, Firefox };

struct BrowserInfo {
  BrowserKind kind;
  // The name in records, events and reports ("Microsoft Edge").
  std::string_view name;
  // The shorter name in the prompt scan's source labels ("Edge").
  std::string_view short_name;
  Engine engine;
  // Chromium family: the default profile folder. Safari: the history
  // database. Firefox: the folder holding the profiles.
  platform::Loc data;
  // Chromium family: the profile folder searched for traces of AI web sites
  // (Opera's "Default" folder below its data folder; the data folder for the
  // others) and the disk-cache folder beside it.
  std::optional<platform::Loc> trace_profile;
  std::optional<platform::Loc> cache;
};

// Catalog order.
extern const std::array<BrowserInfo, 8> BROWSERS;

const BrowserInfo& info(BrowserKind kind);
std::string_view display_name(BrowserKind kind);
platform::Loc profile_location(BrowserKind kind);

// The Chromium-family browsers of the browser inventory and the history run,
// in their scan order (Arc is searched for AI traces only).
inline constexpr std::array<BrowserKind, 5> INVENTORY_CHROMIUM_KINDS = {
    BrowserKind::Chrome, BrowserKind::Edge, BrowserKind::Brave, BrowserKind::Opera, BrowserKind::Vivaldi};

// The profile folder, only when something exists there (a browser whose
// profile folder exists counts as installed).
std::optional<fs::path> profile_dir(BrowserKind kind);

// The Firefox rule. Profiles: every entry of the profiles folder, in listing
// order, whose "places.sqlite" exists (links followed, any kind of entry).
std::vector<fs::path> firefox_profiles(const fs::path& profiles);
// The one profile the inventory reads: among firefox_profiles, the one whose
// "places.sqlite" is the largest regular file (links followed), the first
// listed on ties. Nothing when none has one or the folder cannot be listed.
std::optional<fs::path> choose_firefox_profile(const fs::path& profiles);

inline constexpr std::string_view FIREFOX_HISTORY_FILE = "places.sqlite";

}  // namespace cw::browsers
