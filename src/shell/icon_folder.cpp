#include "shell/icon_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "base/platform.h"

namespace cw::shell {

namespace {

struct LiveFolders {
  std::mutex mutex;
  std::set<std::string> paths;
};

LiveFolders& live() {
  static LiveFolders* l = new LiveFolders;  // never destroyed: used until exit
  return *l;
}

fs::path folder_parent(const fs::path& parent) { return parent.empty() ? platform::temp_dir() : parent; }

bool process_alive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// Unlinks the plain files (and links, never followed) in the folder `name`
// under `parent_fd`, then the folder itself. The folder is opened without
// following a link and must belong to `owner`.
void remove_folder_at(int parent_fd, const char* name, uid_t owner) {
  const int fd = ::openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || st.st_uid != owner) {
    ::close(fd);
    return;
  }
  DIR* d = ::fdopendir(fd);
  if (d == nullptr) {
    ::close(fd);
    return;
  }
  std::vector<std::string> files;
  while (const dirent* e = ::readdir(d)) {
    struct stat est{};
    if (::fstatat(fd, e->d_name, &est, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(est.st_mode) || S_ISLNK(est.st_mode)) files.emplace_back(e->d_name);
  }
  for (const auto& f : files) ::unlinkat(fd, f.c_str(), 0);
  ::closedir(d);
  ::unlinkat(parent_fd, name, AT_REMOVEDIR);
}

void remove_folder(const std::string& path) {
  const fs::path p(path);
  const int parent_fd = ::open(p.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent_fd < 0) return;
  remove_folder_at(parent_fd, p.filename().c_str(), ::getuid());
  ::close(parent_fd);
}

}  // namespace

std::optional<int> icon_folder_owner(std::string_view name) {
  if (!name.starts_with(ICON_FOLDER_PREFIX)) return std::nullopt;
  name.remove_prefix(ICON_FOLDER_PREFIX.size());
  const auto dash = name.find('-');
  if (dash == std::string_view::npos || dash == 0) return std::nullopt;
  int pid = 0;
  const char* end = name.data() + dash;
  const auto [ptr, ec] = std::from_chars(name.data(), end, pid);
  if (ec != std::errc() || ptr != end || pid <= 0) return std::nullopt;
  return pid;
}

Result<fs::path> make_icon_folder(const fs::path& parent) {
  std::string tmpl =
      (folder_parent(parent) / (std::string(ICON_FOLDER_PREFIX) + std::to_string(::getpid()) + "-XXXXXX")).string();
  // Registered under the lock, so a signal clean-up running meanwhile
  // either sees the folder or runs before it exists.
  LiveFolders& l = live();
  std::lock_guard lock(l.mutex);
  if (::mkdtemp(tmpl.data()) == nullptr) return failure(std::strerror(errno));
  l.paths.insert(tmpl);
  return fs::path(tmpl);
}

void remove_icon_folder(const fs::path& folder) {
  LiveFolders& l = live();
  std::lock_guard lock(l.mutex);
  remove_folder(folder.string());
  l.paths.erase(folder.string());
}

void remove_live_icon_folders() {
  LiveFolders& l = live();
  std::lock_guard lock(l.mutex);
  for (const auto& path : l.paths) remove_folder(path);
  l.paths.clear();
}

void sweep_stale_icon_folders(const fs::path& parent) {
  const fs::path dir = folder_parent(parent);
  const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return;
  const int list_fd = ::dup(dir_fd);
  DIR* d = list_fd < 0 ? nullptr : ::fdopendir(list_fd);
  if (d == nullptr) {
    if (list_fd >= 0) ::close(list_fd);
    ::close(dir_fd);
    return;
  }
  const uid_t me = ::getuid();
  const pid_t self = ::getpid();
  std::vector<std::string> stale;
  while (const dirent* e = ::readdir(d)) {
    const auto pid = icon_folder_owner(e->d_name);
    if (!pid || *pid == self || process_alive(*pid)) continue;
    struct stat st{};
    if (::fstatat(dir_fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (st.st_uid != me || !S_ISDIR(st.st_mode)) continue;
    stale.emplace_back(e->d_name);
  }
  ::closedir(d);
  for (const auto& name : stale) remove_folder_at(dir_fd, name.c_str(), me);
  ::close(dir_fd);
}

}  // namespace cw::shell
