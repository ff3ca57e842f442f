// The three metadata walks over a folder tree: total size of the regular
// files, newest modification time, number of JSON-lines files. They list
// folders and read file status only; symbolic links below the starting folder
// are never followed, failing entries are skipped, and nothing is opened or
// written. None of them reports an error.
// Format: docs/formats.md, "AI tools' folders (the inventory's walks)".
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace cw::ai_tools {

// Sum of the logical sizes of the regular files at any depth; 0 when the
// folder cannot be listed.
std::uint64_t dir_size(const std::filesystem::path& folder);
// Newest modification time (whole seconds since 1970) of any entry below the
// folder, the folder's own time excluded; absent when no entry gave one.
std::optional<std::uint64_t> newest_mtime(const std::filesystem::path& folder);
// Number of regular files whose extension is exactly "jsonl".
std::uint64_t count_jsonl(const std::filesystem::path& folder);

// True when the text after the name's last dot is exactly "jsonl" (a leading
// dot alone does not start an extension).
bool has_jsonl_extension(std::string_view file_name);

// dir_size and newest_mtime of one folder in a single pass.
struct FolderFigures {
  std::uint64_t bytes = 0;
  std::optional<std::uint64_t> newest;
};
FolderFigures folder_figures(const std::filesystem::path& folder);
// The same over a folder already open (the handle is taken over; -1 gives nothing).
FolderFigures folder_figures_of(int folder_fd);

}  // namespace cw::ai_tools
