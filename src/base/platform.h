// The platform layer: where the user's home folder, the per-user temporary
// folder and this executable are, and the one table of every location the
// scanners read. No scanner spells a path of its own; it asks for a Loc.
#pragma once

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

struct LayoutEntry {
  Loc loc;
  std::string_view path;  // relative to the home folder unless `absolute`
  bool absolute;
};

// The layout table, one row per Loc in enum order.
extern const LayoutEntry LAYOUT[static_cast<std::size_t>(Loc::Count_)];

// The location as a path: home-relative entries are joined to home_dir() and
// are absent when the home folder is unknown.
std::optional<fs::path> location(Loc loc);

// Tests only: replace an absolute location (for example the system cache root)
// with a fixture folder; an empty path restores the table's value.
void override_absolute_location(Loc loc, const fs::path& path);

}  // namespace cw::platform
