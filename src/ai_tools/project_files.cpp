/*
 * Searches the home folder depth first for regular files whose names exactly match a given list,
 * returning their paths. find_project_files opens the home and builds a Walk whose stop time is
 * the earlier of the caller's deadline and PROJECT_WALK_TIME from now, then starts visit at depth
 * 0. Each visit lists one folder, collects matching files, then descends into the subfolders not
 * on the skip list in sorted order. The folder count and the found list are shared by the whole
 * recursion, and over() is checked before each folder is listed and before each descent.
 */
#include "ai_tools/project_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "base/dir_walk.h"
#include "base/platform.h"

namespace cw::ai_tools {

namespace {

// Names are matched exactly and case-sensitively against whole folder names, at any depth.
constexpr std::array<std::string_view, 24> SKIPPED = {
    "node_modules", ".git", ".hg", ".svn", ".cache", "Library", ".local", ".var", "snap", ".npm", ".cargo",
    ".rustup", ".venv", "venv", "__pycache__", ".tox", ".gradle", ".m2", "target", "build", "dist", ".mozilla",
    ".config", "proc",
};

struct Walk {
  const std::vector<std::string>& names;
  std::chrono::steady_clock::time_point stop;
  std::size_t folders = 0;
  std::vector<std::filesystem::path> found;

  // Reaching any one limit ends the whole walk, not just the current branch.
  bool over() const {
    return folders >= PROJECT_WALK_FOLDERS || found.size() >= PROJECT_WALK_FILES ||
           std::chrono::steady_clock::now() >= stop;
  }

  void visit(int fd, const std::filesystem::path& dir, std::size_t depth) {
    if (over()) return;
    ++folders;
    dir_walk::Listing listing;
    if (!listing.read(fd)) return;
    std::vector<std::string> subfolders;
    for (const auto entry : listing) {
      const std::string_view name = entry.name;
      unsigned char type = entry.type;
      // An unknown type is resolved without following links; anything neither a regular file nor a
      // folder is treated as a link and ignored.
      if (type == DT_UNKNOWN) {
        struct stat st {};
        if (::fstatat(fd, entry.name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_LNK;
      }
      if (type == DT_REG && std::find(names.begin(), names.end(), name) != names.end()) {
        if (found.size() < PROJECT_WALK_FILES) found.push_back(dir / entry.name);
      } else if (type == DT_DIR && depth < PROJECT_WALK_DEPTH && !skipped_by_project_walk(name)) {
        subfolders.emplace_back(name);
      }
    }
    // Sorting makes the walk order, and so which files fall within the limits, independent of the
    // order in which the folder is listed.
    std::sort(subfolders.begin(), subfolders.end());
    for (const std::string& sub : subfolders) {
      if (over()) return;
      const int child = dir_walk::open_child(fd, sub.c_str());
      if (child < 0) continue;
      visit(child, dir / sub, depth + 1);
      ::close(child);
    }
  }
};

}  // namespace

bool skipped_by_project_walk(std::string_view folder_name) {
  return std::find(SKIPPED.begin(), SKIPPED.end(), folder_name) != SKIPPED.end();
}

std::vector<std::filesystem::path> find_project_files(const std::vector<std::string>& names,
                                                      std::chrono::steady_clock::time_point deadline) {
  const auto home = platform::home_dir();
  if (!home) return {};
  // Folder count starts at 0 and found starts empty; the stop time is the earlier of the two
  // limits.
  Walk walk{names, std::min(deadline, std::chrono::steady_clock::now() + PROJECT_WALK_TIME), 0, {}};
  const int fd = dir_walk::open_root(*home);
  if (fd < 0) return {};
  walk.visit(fd, *home, 0);
  ::close(fd);
  return std::move(walk.found);
}

}  // namespace cw::ai_tools
