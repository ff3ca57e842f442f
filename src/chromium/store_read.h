// Helpers shared by the browser readers: existence checks, profile paths as
// text, and the reading of single-figure statements. Never writes a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <sqlite3.h>

namespace cw::chromium {

// True when something (following links) exists at `path`.
bool file_exists(const std::filesystem::path& path);

// The path as text, or nothing when it is not valid UTF-8.
std::optional<std::string> utf8_path(const std::filesystem::path& path);

// The first column of the first row of `sql` as a count: the value when it
// is an integer of at least 1, else 0 (also when the statement fails).
std::uint64_t count_of(sqlite3* db, std::string_view sql);

}  // namespace cw::chromium
