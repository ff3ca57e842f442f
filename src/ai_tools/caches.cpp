// Cache folders, estimate and clearing. Deletes only with unlinkat relative to
// an open folder handle, only entries that fstatat (without following links)
// reports as regular files, and only below the fixed cache folders; it never
// removes a folder and never reaches anything through a symbolic link.
#include "ai_tools/caches.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "ai_tools/tools.h"
#include "ai_tools/walks.h"
#include "base/dir_walk.h"
#include "base/files.h"
#include "base/platform.h"
#include "base/text.h"

namespace cw::ai_tools {

namespace fs = std::filesystem;
using platform::Loc;

namespace {

constexpr std::string_view HTTP = "HTTP cache";
constexpr std::string_view HTTP_WHY = "Chromium's disk cache of downloaded pages; refilled from the network.";
constexpr std::string_view CODE = "Code Cache";
constexpr std::string_view CODE_WHY = "compiled script code; recompiled from the app's own scripts.";
constexpr std::string_view GPU = "GPUCache";
constexpr std::string_view GPU_WHY = "compiled graphics shaders; recompiled on the next start.";
constexpr std::string_view DAWN = "DawnCache";
constexpr std::string_view DAWN_WHY = "WebGPU pipeline cache; rebuilt when next needed.";
constexpr std::string_view CACHED_DATA = "CachedData";
constexpr std::string_view CACHED_DATA_WHY = "the editor's start-up code cache; rebuilt on the next start.";
constexpr std::string_view MAC_APP = "app caches";
constexpr std::string_view MAC_APP_WHY = "the app's folder in the user's Caches folder, which the system may empty itself.";
constexpr std::string_view MAC_BUNDLE_WHY = "the app's bundle-named Caches folder; the system may empty it itself.";
constexpr std::string_view APP_CACHE = "app cache";
constexpr std::string_view APP_CACHE_WHY = "the app's own cache folder, which it refills by itself.";
constexpr std::string_view SYSTEM = "system cache";
constexpr std::string_view SYSTEM_WHY = "the app's folder in the per-user system cache, which the system may empty itself.";

}  // namespace

// Only the folder name of each entry is meant to be emptied. The kind and reason are shown as they
// are on Linux; cache_folders replaces them on a Mac.
const std::array<HomeCache, 23> HOME_CACHES = {{
    {Loc::ChatGptCache, MAC_APP, MAC_APP_WHY},
    {Loc::ChatGptHelperCache, MAC_APP, MAC_APP_WHY},
    {Loc::ClaudeCache, HTTP, HTTP_WHY},
    {Loc::CursorCache, HTTP, HTTP_WHY},
    {Loc::PerplexityCache, MAC_APP, MAC_APP_WHY},
    {Loc::CursorBundleCache, CACHED_DATA, CACHED_DATA_WHY},
    {Loc::PerplexityBundleCache, MAC_APP, MAC_BUNDLE_WHY},
    {Loc::ClaudeCodeCache, CODE, CODE_WHY},
    {Loc::ClaudeGpuCache, GPU, GPU_WHY},
    {Loc::ClaudeDawnCache, DAWN, DAWN_WHY},
    {Loc::CursorCodeCache, CODE, CODE_WHY},
    {Loc::CursorGpuCache, GPU, GPU_WHY},
    {Loc::CursorDawnCache, DAWN, DAWN_WHY},
    {Loc::VsCodeCache, HTTP, HTTP_WHY},
    {Loc::VsCodeCodeCache, CODE, CODE_WHY},
    {Loc::VsCodeGpuCache, GPU, GPU_WHY},
    {Loc::VsCodeDawnCache, DAWN, DAWN_WHY},
    {Loc::VsCodeCachedData, CACHED_DATA, CACHED_DATA_WHY},
    {Loc::VsCodiumCache, HTTP, HTTP_WHY},
    {Loc::VsCodiumCodeCache, CODE, CODE_WHY},
    {Loc::VsCodiumGpuCache, GPU, GPU_WHY},
    {Loc::VsCodiumDawnCache, DAWN, DAWN_WHY},
    {Loc::VsCodiumCachedData, CACHED_DATA, CACHED_DATA_WHY},
}};

namespace {

// The kind of a tool row's own cache folder, by the folder's name (the
// Chromium-shell names of the table above), with why clearing it is safe.
std::pair<std::string_view, std::string_view> row_cache_kind(const fs::path& folder) {
  // Compares only the last path component, so "…/Cache" is the HTTP kind and "…/GPUCache" is
  // GPUCache. Any other name becomes the generic app cache.
  const std::string name = folder.filename().string();
  for (const auto& [kind, why] : {std::pair{HTTP, HTTP_WHY}, std::pair{CODE, CODE_WHY}, std::pair{GPU, GPU_WHY},
                                  std::pair{DAWN, DAWN_WHY}, std::pair{CACHED_DATA, CACHED_DATA_WHY}})
    if ((kind == HTTP && name == "Cache") || name == kind) return {kind, why};
  return {APP_CACHE, APP_CACHE_WHY};
}

}  // namespace

// Fills out in the same order as cache_folders, adding each kind once, so the interface names
// every kind a clear will touch.
std::vector<std::string> cache_kinds() {
  std::vector<std::string> out;
  const platform::Layout& layout = platform::active_layout();
  // On a Mac every folder of the table is an app's folder in ~/Library/Caches.
  if (&layout == &platform::MACOS_LAYOUT) return {std::string(MAC_APP)};
  const auto add = [&out](std::string_view kind) {
    if (std::find(out.begin(), out.end(), kind) == out.end()) out.emplace_back(kind);
  };
  for (const HomeCache& c : HOME_CACHES)
    if (!layout.entries[static_cast<std::size_t>(c.loc)].path.empty()) add(c.kind);
  for (const fs::path& p : row_cache_paths()) add(row_cache_kind(p).first);
  return out;
}

const std::array<std::string_view, 4> SYSTEM_CACHE_FOLDERS = {
    "com.openai.chat",
    "com.anthropic.claudefordesktop",
    "com.todesktop.230313mzl4w4u92",
    "ai.perplexity.mac",
};

// Scans two levels of folders below the system cache root and takes the first "C" that opens,
// belongs to the effective user and can be listed. Handles are closed on every path.
std::optional<fs::path> user_system_cache() {
  const auto root = platform::location(Loc::SystemCacheRoot);
  if (!root) return std::nullopt;
  const int root_fd = dir_walk::open_root(*root);
  if (root_fd < 0) return std::nullopt;
  std::optional<fs::path> found;
  dir_walk::Listing outer;
  dir_walk::Listing inner;
  if (outer.read(root_fd)) {
    for (const auto a : outer) {
      // O_NONBLOCK with O_DIRECTORY keeps the open from waiting on something that is not a plain
      // folder. Failures are skipped rather than ending the search.
      const int a_fd = ::openat(root_fd, a.name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
      if (a_fd < 0) continue;
      // Listing reads the whole folder, so the handle can be closed before iterating over its
      // names.
      const bool listed = inner.read(a_fd);
      ::close(a_fd);
      if (!listed) continue;
      for (const auto b : inner) {
        fs::path c = *root / a.name / b.name / "C";
        const int c_fd = dir_walk::open_root(c);
        if (c_fd < 0) continue;
        struct stat st {};
        // Ownership by geteuid keeps another account's cache folder from being chosen even when it
        // is readable.
        const bool usable = ::fstat(c_fd, &st) == 0 && st.st_uid == ::geteuid() && dir_walk::Listing().read(c_fd);
        ::close(c_fd);
        if (usable) {
          found = std::move(c);
          break;
        }
      }
      if (found) break;
    }
  }
  ::close(root_fd);
  return found;
}

Json to_json(const ClearAiCachesResult& r) {
  Json j = Json::object();
  j["bytes_freed"] = r.bytes_freed;
  j["files_deleted"] = r.files_deleted;
  j["dirs_cleared"] = r.dirs_cleared;
  j["paths_cleared"] = r.paths_cleared;
  // paths_skipped appears in the JSON only when it has entries, while every other field is always
  // present.
  if (!r.paths_skipped.empty()) j["paths_skipped"] = r.paths_skipped;
  return j;
}

std::vector<fs::path> safe_cache_paths() {
  std::vector<fs::path> out;
  for (CacheFolder& f : cache_folders()) out.emplace_back(std::move(f.path));
  return out;
}

Json to_json(const CacheFolder& f) { return Json{{"kind", f.kind}, {"reason", f.reason}, {"path", f.path}}; }

std::vector<CacheFolder> cache_folders() {
  std::vector<CacheFolder> out;
  // Without a home folder nothing is listed, not even the system cache folders.
  if (!platform::home_dir()) return out;
  // On a Mac every folder is an app's Caches folder (the one kind cache_kinds names).
  const bool mac = &platform::active_layout() == &platform::MACOS_LAYOUT;
  for (const HomeCache& c : HOME_CACHES) {
    auto p = platform::location(c.loc);
    if (!p) continue;
    // On a Mac every entry is shown as the app-caches kind. An entry already of that kind keeps
    // its own reason, which lets the bundle-named folder keep its wording; every other entry gets
    // the generic reason.
    if (mac) out.push_back({std::string(MAC_APP), std::string(c.kind == MAC_APP ? c.reason : MAC_APP_WHY), p->string()});
    else out.push_back({std::string(c.kind), std::string(c.reason), p->string()});
  }
  for (const fs::path& p : row_cache_paths()) {
    const auto [kind, why] = row_cache_kind(p);
    if (mac) out.push_back({std::string(MAC_APP), std::string(MAC_APP_WHY), p.string()});
    else out.push_back({std::string(kind), std::string(why), p.string()});
  }
  // The four app folders are appended only when a user system cache was found; whether each one
  // exists is left to the clear.
  if (auto c = user_system_cache())
    for (std::string_view name : SYSTEM_CACHE_FOLDERS)
      out.push_back({std::string(SYSTEM), std::string(SYSTEM_WHY), (*c / name).string()});
  return out;
}

int open_cache_root(const fs::path& folder) {
  struct stat seen {};
  if (folder.empty() || ::lstat(folder.c_str(), &seen) != 0 || !S_ISDIR(seen.st_mode)) return -1;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat held {};
  // Matching device and inode shows that the handle is the folder lstat checked, not something
  // swapped in between the two calls.
  if (::fstat(fd, &held) != 0 || held.st_dev != seen.st_dev || held.st_ino != seen.st_ino) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Each root is opened only to confirm it is a real folder, and is closed before its size is added.
// Roots that are refused or absent count nothing.
std::uint64_t estimate_ai_cache_size() {
  std::uint64_t total = 0;
  for (const fs::path& folder : safe_cache_paths()) {
    const int fd = open_cache_root(folder);
    if (fd < 0) continue;
    ::close(fd);
    total += dir_size(folder);
  }
  return total;
}

FolderClear clear_folder(const fs::path& folder) {
  FolderClear out;
  const int root_fd = open_cache_root(folder);
  if (root_fd < 0) return out;
  out.opened = true;
  // The callback's return value decides whether walk enters the entry: true for folders, false for
  // everything else.
  dir_walk::walk(root_fd, [&](int dir_fd, const char* name, unsigned char type) {
    if (type == DT_DIR) return true;  // entered with O_NOFOLLOW: a swapped-in link is refused
    // DT_UNKNOWN needs the fstatat below to find out what the entry is; every other non-regular
    // type is left alone.
    if (type != DT_REG && type != DT_UNKNOWN) return false;  // links and special files stay
    struct stat st {};
    if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    // A folder reported as DT_UNKNOWN is entered just like one reported as DT_DIR.
    if (S_ISDIR(st.st_mode)) return true;
    if (!S_ISREG(st.st_mode)) return false;
    // unlinkat removes the name in this folder only; it cannot follow a link
    // and refuses folders.
    if (::unlinkat(dir_fd, name, 0) == 0) {
      // The size comes from the stat taken before the unlink. A failed unlink adds nothing and the
      // file stays.
      out.bytes_freed += static_cast<std::uint64_t>(st.st_size);
      ++out.files_deleted;
    }
    return false;
  });
  return out;
}

ClearAiCachesResult clear_ai_caches_blocking() {
  ClearAiCachesResult r;
  for (const fs::path& folder : safe_cache_paths()) {
    struct stat st {};
    // A missing path is neither cleared nor reported as skipped; only a path that exists but is
    // refused goes into paths_skipped.
    if (::lstat(folder.c_str(), &st) != 0) continue;  // absent: nothing to clear or report
    const std::uint64_t before = r.bytes_freed;
    const FolderClear c = clear_folder(folder);
    if (!c.opened) {
      r.paths_skipped.push_back(sanitize_utf8(folder.native()));
      continue;
    }
    r.bytes_freed += c.bytes_freed;
    r.files_deleted += c.files_deleted;
    // A folder counts as cleared only when bytes were freed. A folder that held only empty files
    // raises files_deleted but is not listed in paths_cleared.
    if (r.bytes_freed > before) {
      ++r.dirs_cleared;
      r.paths_cleared.push_back(sanitize_utf8(folder.native()));
    }
  }
  return r;
}

}  // namespace cw::ai_tools
