// The inventory walks. Metadata only: entries are examined with fstatat
// without following links, relative to their folder's handle; no file is
// ever opened and nothing is written.
#include "ai_tools/walks.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "base/dir_walk.h"
#include "base/files.h"

namespace cw::ai_tools {

namespace {

bool stat_entry(int dir_fd, const char* name, struct stat& st) {
  return ::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Modification time as whole seconds, absent before 1970.
std::optional<std::uint64_t> mtime_of(const struct stat& st) {
  if (st.st_mtime < 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_mtime);
}

void fold_newest(std::optional<std::uint64_t>& newest, std::optional<std::uint64_t> t) {
  if (t && (!newest || *t > *newest)) newest = t;
}

}  // namespace

bool has_jsonl_extension(std::string_view name) { return extension_of(name) == std::string_view("jsonl"); }

std::uint64_t dir_size(const std::filesystem::path& folder) {
  std::uint64_t bytes = 0;
  dir_walk::walk(dir_walk::open_root(folder), [&](int dir_fd, const char* name, unsigned char type) {
    if (type == DT_DIR) return true;
    if (type != DT_REG && type != DT_UNKNOWN) return false;  // links, FIFOs, sockets, devices
    struct stat st {};
    if (!stat_entry(dir_fd, name, st)) return false;
    if (S_ISREG(st.st_mode)) bytes += static_cast<std::uint64_t>(st.st_size);
    return S_ISDIR(st.st_mode);
  });
  return bytes;
}

std::optional<std::uint64_t> newest_mtime(const std::filesystem::path& folder) {
  std::optional<std::uint64_t> newest;
  dir_walk::walk(dir_walk::open_root(folder), [&](int dir_fd, const char* name, unsigned char) {
    struct stat st {};
    if (!stat_entry(dir_fd, name, st)) return false;
    fold_newest(newest, mtime_of(st));
    return S_ISDIR(st.st_mode);
  });
  return newest;
}

std::uint64_t count_jsonl(const std::filesystem::path& folder) {
  std::uint64_t count = 0;
  dir_walk::walk(dir_walk::open_root(folder), [&](int dir_fd, const char* name, unsigned char type) {
    if (type == DT_DIR) return true;
    if (type == DT_UNKNOWN) {
      struct stat st {};
      if (!stat_entry(dir_fd, name, st)) return false;
      if (S_ISDIR(st.st_mode)) return true;
      if (!S_ISREG(st.st_mode)) return false;
    } else if (type != DT_REG) {
      return false;
    }
    if (has_jsonl_extension(name)) ++count;
    return false;
  });
  return count;
}

FolderFigures folder_figures_of(int folder_fd) {
  FolderFigures out;
  dir_walk::walk(folder_fd, [&](int dir_fd, const char* name, unsigned char) {
    struct stat st {};
    if (!stat_entry(dir_fd, name, st)) return false;
    fold_newest(out.newest, mtime_of(st));
    if (S_ISREG(st.st_mode)) out.bytes += static_cast<std::uint64_t>(st.st_size);
    return S_ISDIR(st.st_mode);
  });
  return out;
}

FolderFigures folder_figures(const std::filesystem::path& folder) {
  return folder_figures_of(dir_walk::open_root(folder));
}

}  // namespace cw::ai_tools
