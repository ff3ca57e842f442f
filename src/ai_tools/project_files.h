// The bounded walk of the home folder that finds tools' files kept inside
// the user's projects (Aider's chat logs beside each repository). Lists
// folders only, never follows a link (so never leaves the home), skips
// caches, package folders and version-control folders, and stops at its
// depth, folder and time limits. Reads no file.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace cw::ai_tools {

inline constexpr std::size_t PROJECT_WALK_DEPTH = 6;       // folders below the home
inline constexpr std::size_t PROJECT_WALK_FOLDERS = 20'000;  // folders listed
inline constexpr std::size_t PROJECT_WALK_FILES = 2'000;     // files returned
inline constexpr std::chrono::milliseconds PROJECT_WALK_TIME{2'000};

// The regular files named one of `names` in the home folder and the folders
// below it, within the limits above and the deadline; in walk order.
std::vector<std::filesystem::path> find_project_files(const std::vector<std::string>& names,
                                                      std::chrono::steady_clock::time_point deadline);

// Whether the walk skips a folder of this name.
bool skipped_by_project_walk(std::string_view folder_name);

}  // namespace cw::ai_tools
