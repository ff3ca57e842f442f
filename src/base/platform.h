// The platform layer: where the user's home folder, the per-user temporary
// folder and this executable are, and the layout tables: the one place every
// location a scanner reads comes from. No scanner spells a path of its own;
// it asks for a Loc, which the active layout maps to a path.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace cw::platform {

namespace fs = std::filesystem;

// HOME when set and non-empty, else the account database's entry.
std::optional<fs::path> home_dir();
// TMPDIR, else XDG_RUNTIME_DIR, else /tmp (the first that is set and non-empty).
fs::path temp_dir();
// The running executable (resolved through /proc/self/exe).
std::optional<fs::path> exe_path();

// Every location read by a scanner. Locations marked "absolute" in the table
// are not below the home folder.
enum class Loc {
  // Chromium-family browser profiles, in catalog order.
  ChromeProfile,
  EdgeProfile,
  BraveProfile,
  OperaProfile,
  VivaldiProfile,
  // Other browsers.
  SafariHistory,
  FirefoxProfiles,
  // Chromium-family profiles searched for AI-site traces, with their disk caches.
  ArcProfile,
  OperaDefaultProfile,
  ChromeCache,
  BraveCache,
  ArcCache,
  EdgeCache,
  OperaCache,
  VivaldiCache,
  // AI desktop tools.
  ClaudeCodeDir,
  ClaudeDesktopDir,
  ChatGptDir,
  ChatGptContainerDir,
  CursorDir,
  VsCodeDir,
  ChromeIndexedDb,
  ApplicationSupport,
  // AI tool caches and storage.
  ChatGptAppSupport,
  ClaudeIndexedDb,
  ChatGptCache,
  ChatGptHelperCache,
  ClaudeCache,
  CursorCache,
  PerplexityCache,
  CursorBundleCache,
  PerplexityBundleCache,
  ChatGptWebKit,
  ClaudeWebKit,
  // Absolute: the root under which the per-user system cache folder lies.
  SystemCacheRoot,
  // Absolute: where applications are installed.
  ApplicationsDir,
  Count_
};

inline constexpr std::size_t LOC_COUNT = static_cast<std::size_t>(Loc::Count_);

struct LayoutEntry {
  Loc loc;
  std::string_view path;  // relative to the home folder unless `absolute`
  bool absolute;
};

// How one kind of system lays out the user's data: one row per Loc, in enum
// order.
struct Layout {
  std::string_view name;
  std::array<LayoutEntry, LOC_COUNT> entries;
};

// Locations as laid out on a Mac.
extern const Layout MACOS_LAYOUT;

// The layout locations are read from.
const Layout& active_layout();

// The location as a path in the active layout: home-relative entries are
// joined to home_dir() and are absent when the home folder is unknown.
std::optional<fs::path> location(Loc loc);

// Tests only: replace an absolute location (for example the system cache root)
// with a fixture folder; an empty path restores the table's value.
void override_absolute_location(Loc loc, const fs::path& path);

}  // namespace cw::platform
