// Cache folders, estimate and clearing. Deletes only with unlinkat relative to
// an open folder handle, only entries that fstatat (without following links)
// reports as regular files, and only below the fixed cache folders; it never
// removes a folder and never reaches anything through a symbolic link.
#include "ai_tools/caches.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ai_tools/walks.h"
#include "base/dir_walk.h"
#include "base/files.h"
#include "base/platform.h"
#include "base/text.h"

namespace cw::ai_tools {

namespace fs = std::filesystem;
using platform::Loc;

const std::array<platform::Loc, 7> HOME_CACHES = {
    Loc::ChatGptCache,    Loc::ChatGptHelperCache, Loc::ClaudeCache,           Loc::CursorCache,
    Loc::PerplexityCache, Loc::CursorBundleCache,  Loc::PerplexityBundleCache,
};

const std::array<std::string_view, 4> SYSTEM_CACHE_FOLDERS = {
    "com.openai.chat",
    "com.anthropic.claudefordesktop",
    "com.todesktop.230313mzl4w4u92",
    "ai.perplexity.mac",
};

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
      const int a_fd = ::openat(root_fd, a.name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
      if (a_fd < 0) continue;
      const bool listed = inner.read(a_fd);
      ::close(a_fd);
      if (!listed) continue;
      for (const auto b : inner) {
        fs::path c = *root / a.name / b.name / "C";
        const int c_fd = dir_walk::open_root(c);
        if (c_fd < 0) continue;
        struct stat st {};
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
  if (!r.paths_skipped.empty()) j["paths_skipped"] = r.paths_skipped;
  return j;
}

std::vector<fs::path> safe_cache_paths() {
  std::vector<fs::path> out;
  if (!platform::home_dir()) return out;
  for (Loc loc : HOME_CACHES)
    if (auto p = platform::location(loc)) out.push_back(std::move(*p));
  if (auto c = user_system_cache())
    for (std::string_view name : SYSTEM_CACHE_FOLDERS) out.push_back(*c / name);
  return out;
}

int open_cache_root(const fs::path& folder) {
  struct stat seen {};
  if (folder.empty() || ::lstat(folder.c_str(), &seen) != 0 || !S_ISDIR(seen.st_mode)) return -1;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat held {};
  if (::fstat(fd, &held) != 0 || held.st_dev != seen.st_dev || held.st_ino != seen.st_ino) {
    ::close(fd);
    return -1;
  }
  return fd;
}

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
  dir_walk::walk(root_fd, [&](int dir_fd, const char* name, unsigned char type) {
    if (type == DT_DIR) return true;  // entered with O_NOFOLLOW: a swapped-in link is refused
    if (type != DT_REG && type != DT_UNKNOWN) return false;  // links and special files stay
    struct stat st {};
    if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISDIR(st.st_mode)) return true;
    if (!S_ISREG(st.st_mode)) return false;
    // unlinkat removes the name in this folder only; it cannot follow a link
    // and refuses folders.
    if (::unlinkat(dir_fd, name, 0) == 0) {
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
    if (::lstat(folder.c_str(), &st) != 0) continue;  // absent: nothing to clear or report
    const std::uint64_t before = r.bytes_freed;
    const FolderClear c = clear_folder(folder);
    if (!c.opened) {
      r.paths_skipped.push_back(sanitize_utf8(folder.native()));
      continue;
    }
    r.bytes_freed += c.bytes_freed;
    r.files_deleted += c.files_deleted;
    if (r.bytes_freed > before) {
      ++r.dirs_cleared;
      r.paths_cleared.push_back(sanitize_utf8(folder.native()));
    }
  }
  return r;
}

}  // namespace cw::ai_tools
