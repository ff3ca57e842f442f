// The platform layer: where the user's home folder, the per-user temporary
// folder and this executable are, and how a location is resolved against the
// active layout and home folder: the one place every location a scanner reads
// comes from. No scanner joins a home folder and a path of its own; it asks
// for a Loc (the layout tables below) or for a Place (a catalog row's own
// per-layout path, such as a browser's data folder), and location() turns
// either into a path.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace cw::platform {

namespace fs = std::filesystem;

// The home folder chosen with select_home(), else HOME when set and
// non-empty, else the account database's entry.
std::optional<fs::path> home_dir();
// TMPDIR, else XDG_RUNTIME_DIR, else /tmp (the first that is set and non-empty).
fs::path temp_dir();
// The running executable (resolved through /proc/self/exe).
std::optional<fs::path> exe_path();

// Every location read by a scanner that is not a catalog row's Place (see
// below). Locations marked "absolute" in the table are not below the home
// folder.
enum class Loc {
  // (The AI tools' data folders are their catalog rows' Places, ai_tools/tools.h.)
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
  // Linux only: caches the Electron editors and apps rebuild by themselves.
  ClaudeCodeCache,
  ClaudeGpuCache,
  ClaudeDawnCache,
  CursorCodeCache,
  CursorGpuCache,
  CursorDawnCache,
  VsCodeCache,
  VsCodeCodeCache,
  VsCodeGpuCache,
  VsCodeDawnCache,
  VsCodeCachedData,
  VsCodiumCache,
  VsCodiumCodeCache,
  VsCodiumGpuCache,
  VsCodiumDawnCache,
  VsCodiumCachedData,
  // Absolute: the root under which the per-user system cache folder lies.
  SystemCacheRoot,
  // Absolute: where applications are installed.
  ApplicationsDir,
  // This program's own data: the folder that holds erase backups.
  BackupsDir,
  Count_
};

inline constexpr std::size_t LOC_COUNT = static_cast<std::size_t>(Loc::Count_);

struct LayoutEntry {
  Loc loc;
  // Relative to the home folder unless `absolute`; empty where this kind of
  // system has no such location (location() answers nothing for it).
  std::string_view path;
  bool absolute;
};

// Where one thing a catalog row describes (a browser's data folder, its
// cache folder, an AI tool's folder) lies on each layout, written in the row
// itself so that adding the thing is one row and no edit here:
//  - a path relative to the home folder ("Library/Caches/Google/Chrome",
//    ".config/google-chrome");
//  - or an absolute path (starting with "/"), read only where
//    absolute_locations_apply();
//  - or empty where that layout has no such place.
// Rows are constant data; write them with designated initializers:
//   constexpr platform::Place CHROME_DATA = {.on_macos = "Library/Application Support/Google/Chrome",
//                                            .on_linux = ".config/google-chrome"};
// location(place) resolves one exactly as a Loc entry of the same text is
// resolved (home folder, XDG variables, absolute locations).
struct Place {
  std::string_view on_macos;
  std::string_view on_linux;
};

// How one kind of system lays out the user's data: one row per Loc, in enum
// order, and which of a Place's paths applies.
struct Layout {
  std::string_view name;
  std::array<LayoutEntry, LOC_COUNT> entries;
  std::string_view Place::*place_path;
};

// The place's path text on `layout` (empty: the layout has no such place).
std::string_view path_on(const Place& place, const Layout& layout);

// Locations as laid out on a Mac.
extern const Layout MACOS_LAYOUT;
// Locations as laid out on Linux. Entries below ".config/" or ".cache/"
// follow XDG_CONFIG_HOME / XDG_CACHE_HOME (".local/share/": XDG_DATA_HOME)
// when those are set to absolute paths.
extern const Layout LINUX_LAYOUT;

// The layout of the system this program runs on.
const Layout& native_layout();
// The layout called `name` ("macos" or "linux"), or nullptr.
const Layout* layout_named(std::string_view name);

// The environment variable that chooses the layout when no option does.
inline constexpr const char* LAYOUT_ENV = "CLEARWARDEN_LAYOUT";

// Fails with a readable message when CLEARWARDEN_LAYOUT is set to something
// other than a layout's name.
Result<> check_layout_env();

// Chooses the layout (nullptr: CLEARWARDEN_LAYOUT when it names a layout,
// else the native one) and the home folder (empty: home_dir() as below) for
// the rest of the process. Hosts call it once at start; tests call it to pick
// the layout their fixture home is shaped like.
void select_layout(const Layout* layout);
void select_home(const fs::path& home);

// The layout locations are read from: the selected one, else the one
// CLEARWARDEN_LAYOUT names, else the native one.
const Layout& active_layout();

// Whether locations outside the home folder (the system cache root, the
// applications folder) are this machine's to read: only when the active
// layout is the native one and no other home folder was selected.
bool absolute_locations_apply();

// The location as a path in the active layout: home-relative entries are
// joined to the selected home folder (else home_dir()) and are absent when
// the home folder is unknown; absolute entries are absent unless
// absolute_locations_apply() (a test override always applies).
std::optional<fs::path> location(Loc loc);
// The place's path on the active layout (path_on), resolved by the same rules:
// absent when empty there, when the home folder is unknown, or (absolute
// paths) unless absolute_locations_apply(); a home-relative Linux path below
// ".config/", ".cache/" or ".local/share/" follows XDG_CONFIG_HOME,
// XDG_CACHE_HOME or XDG_DATA_HOME for the account's own home.
std::optional<fs::path> location(const Place& place);


// The folder an environment variable names (a tool's own CODEX_HOME, a
// shell's HISTFILE), when set to an absolute path and the account's own home
// is scanned (absolute_locations_apply()); a copied home never takes it.
std::optional<fs::path> env_folder(const char* name);

// Tests only: replace an absolute location (for example the system cache root)
// with a fixture folder; an empty path restores the table's value.
void override_absolute_location(Loc loc, const fs::path& path);

}  // namespace cw::platform
