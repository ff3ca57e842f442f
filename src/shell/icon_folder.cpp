#include "shell/icon_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "base/platform.h"
#include "base/stale_entries.h"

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

void remove_folder(const std::string& path) {
  const fs::path p(path);
  const int parent_fd = ::open(p.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent_fd < 0) return;
  remove_flat_folder_at(parent_fd, p.filename().c_str());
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
  sweep_entries_of_ended_processes(folder_parent(parent), icon_folder_owner, StaleKind::Folder);
}

}  // namespace cw::shell
