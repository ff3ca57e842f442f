#include "base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "base/dir_walk.h"
#include "base/text.h"

namespace cw {

bool path_exists(const fs::path& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

bool is_folder(const fs::path& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::uint64_t> followed_size(const fs::path& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

std::optional<std::string_view> extension_of(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

std::optional<std::string> utf8_path(const fs::path& path) {
  const std::string& raw = path.native();
  if (!is_valid_utf8(raw)) return std::nullopt;
  return raw;
}

std::vector<fs::path> list_folder(const fs::path& folder) {
  std::vector<fs::path> out;
  const int fd = dir_walk::open_root(folder);
  if (fd < 0) return out;
  dir_walk::Listing listing;
  if (listing.read(fd))
    for (const auto entry : listing) out.push_back(folder / entry.name);
  ::close(fd);
  return out;
}

std::vector<fs::path> entries_newest_first(const fs::path& folder) {
  struct Entry {
    struct timespec mtime;
    fs::path path;
  };
  std::vector<Entry> kept;
  const int fd = dir_walk::open_root(folder);
  if (fd < 0) return {};
  dir_walk::Listing listing;
  if (listing.read(fd)) {
    for (const auto entry : listing) {
      struct stat st{};
      if (::fstatat(fd, entry.name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      kept.push_back(Entry{st.st_mtim, folder / entry.name});
    }
  }
  ::close(fd);
  std::stable_sort(kept.begin(), kept.end(), [](const Entry& a, const Entry& b) {
    if (a.mtime.tv_sec != b.mtime.tv_sec) return a.mtime.tv_sec > b.mtime.tv_sec;
    return a.mtime.tv_nsec > b.mtime.tv_nsec;
  });
  std::vector<fs::path> out;
  out.reserve(kept.size());
  for (auto& e : kept) out.push_back(std::move(e.path));
  return out;
}

}  // namespace cw
