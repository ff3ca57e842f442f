/*
 * Removes what ended processes of this user left in one folder: entries whose name maps to a
 * process id that no longer exists, taken as plain files and links, or as folders whose top level
 * is emptied first. Names are gathered while the folder is listed and removed only after the
 * listing closes, every step relative to one open descriptor.
 */
#include "base/stale_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace cw {

// Signal 0 sends nothing; EPERM means the process exists under another user, so it still counts as
// existing.
bool process_exists(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

void remove_flat_folder_at(int parent_fd, const char* name) {
  const int fd = ::openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st{};
  // Ownership is checked on the opened descriptor, so the check and the removals concern the same
  // folder.
  if (::fstat(fd, &st) != 0 || st.st_uid != ::getuid()) {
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

void sweep_entries_of_ended_processes(const fs::path& folder, NameOwner owner_of, StaleKind kind) {
  const int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return;
  // The listing has a descriptor of its own, so the folder stays open for
  // the removals after the listing is closed.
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
    const auto pid = owner_of(e->d_name);
    // Ids of zero or below are skipped before kill, which would read them as process groups.
    if (!pid || *pid <= 0 || *pid == self || process_exists(*pid)) continue;
    struct stat st{};
    if (::fstatat(dir_fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != me) continue;
    const bool wanted =
        kind == StaleKind::Folder ? S_ISDIR(st.st_mode) : (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode));
    if (wanted) stale.emplace_back(e->d_name);
  }
  ::closedir(d);
  for (const auto& name : stale) {
    if (kind == StaleKind::Folder) remove_flat_folder_at(dir_fd, name.c_str());
    else ::unlinkat(dir_fd, name.c_str(), 0);
  }
  ::close(dir_fd);
}

}  // namespace cw
