// The AI-app cache folders (the home-folder ones and those in the per-user
// system cache), their size estimate and their clearing: the only code of the
// back end that deletes the user's files. It deletes regular files
// inside the fixed cache folders only; folders, symbolic links and special
// files stay, and no link below a cache folder is ever followed.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/platform.h"

namespace cw::ai_tools {

struct ClearAiCachesResult {
  std::uint64_t bytes_freed = 0;
  std::uint64_t files_deleted = 0;
  std::uint32_t dirs_cleared = 0;            // cache folders from which at least one byte was freed
  std::vector<std::string> paths_cleared;    // those folders, in processing order
  // Cache roots left alone because they are not themselves real folders (a
  // symbolic link, or replaced while being opened). In the JSON answer only
  // when there is one.
  std::vector<std::string> paths_skipped;
};

Json to_json(const ClearAiCachesResult& r);

// One cache folder under the home folder: its location, what kind of cache
// it is on Linux (the name the interface shows; on a Mac each is an app's
// Caches folder) and why clearing it is safe: each is a folder the
// application rebuilds by itself. Settings, conversation logs
// and extension storage are never listed.
struct HomeCache {
  platform::Loc loc;
  std::string_view kind;
  std::string_view reason;
};

// The AI desktop apps' cache folders under the home folder, in clearing
// order. A layout without the folder skips it.
extern const std::array<HomeCache, 23> HOME_CACHES;

// The cache kinds the active layout holds, in table order without repeats
// (for the interface to name what a clear empties); {"app caches"} on a Mac.
std::vector<std::string> cache_kinds();

// One folder a clear empties, as the interface lists it: its kind (as in
// cache_kinds), why clearing it is safe, and its path.
struct CacheFolder {
  std::string kind;
  std::string reason;
  std::string path;
};

Json to_json(const CacheFolder& f);

// The folders a clear empties (safe_cache_paths() below is their paths), each
// with its kind and reason. Whether a folder exists is not tested.
std::vector<CacheFolder> cache_folders();

// The apps' folders inside the per-user system cache folder, in clearing
// order.
extern const std::array<std::string_view, 4> SYSTEM_CACHE_FOLDERS;

// This user's system cache folder "C" two levels below the system cache
// root: the first one that is a folder (links followed), can be listed and
// belongs to the user running the scan; another account's folder is never
// chosen.
std::optional<std::filesystem::path> user_system_cache();

// The cache folders of AI desktop apps (the paths of cache_folders()): those
// of HOME_CACHES the layout holds, then the catalog rows' own (tools.h), then
// four in this user's system cache folder when one is found. Empty without a
// home folder. Whether a folder exists is not tested.
std::vector<std::filesystem::path> safe_cache_paths();

// Opens a cache root for walking only when the path itself is a real folder:
// lstat must say folder (a symbolic link is never followed), the folder is
// opened with O_NOFOLLOW|O_DIRECTORY and must be the same inode that lstat
// saw. Returns the handle, or -1.
int open_cache_root(const std::filesystem::path& folder);

// Bytes held by the regular files that a clear would delete now (linked
// roots, which a clear skips, count nothing).
std::uint64_t estimate_ai_cache_size();

// Deletes every regular file at any depth below `folder`, which must itself be
// a real folder (see open_cache_root); no link is followed, at `folder` or
// below it. `opened` is false when `folder` was refused.
struct FolderClear {
  std::uint64_t bytes_freed = 0;
  std::uint64_t files_deleted = 0;
  bool opened = false;
};
FolderClear clear_folder(const std::filesystem::path& folder);

// Clears every folder of safe_cache_paths(). Files that cannot be deleted are
// skipped silently.
ClearAiCachesResult clear_ai_caches_blocking();

}  // namespace cw::ai_tools
