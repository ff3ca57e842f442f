// File status that follows links, folder listings as paths, and paths as
// text: the small questions every reader of foreign folders asks. Reads
// status and listings only (listings through the folder walker's Listing);
// never opens a file's contents and never writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cw {

namespace fs = std::filesystem;

// Status checks that follow links: anything there, a folder, its size.
bool path_exists(const fs::path& path);
bool is_folder(const fs::path& path);
std::optional<std::uint64_t> followed_size(const fs::path& path);

// The part of a file name after its last dot; nothing when there is no dot
// or the only dot is the first character (".profile" has no extension).
std::optional<std::string_view> extension_of(std::string_view name);

// The path as text, or nothing when it is not valid UTF-8.
std::optional<std::string> utf8_path(const fs::path& path);

// The entries of a folder (a link at the folder itself is followed) in
// listing order; empty when it cannot be listed.
std::vector<fs::path> list_folder(const fs::path& folder);

// The folder's entries whose status (links not followed) can be read, newest
// modification first; equal times keep listing order. Empty when the folder
// cannot be listed.
std::vector<fs::path> entries_newest_first(const fs::path& folder);

}  // namespace cw
