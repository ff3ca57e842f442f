// Bounded reads of foreign files for the prompt scan. Only regular files are
// ever read (a FIFO, device or socket behind a name is refused without
// blocking), never more than MAX_FILE_BYTES, and a whole-file read gives up
// once the scan's deadline has passed. Never writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "ai_prompts/ai_prompt.h"

namespace cw::ai_prompts {

namespace fs = std::filesystem;

enum class Links { Follow, Refuse };

// The whole file (its first MAX_FILE_BYTES bytes if it has grown past the
// ceiling since it was sized). Nothing when the file cannot be opened, is not
// a regular file, fails while being read, or the deadline passes first.
std::optional<std::string> read_whole_file(const fs::path& path, Links links, Deadline deadline);

// Status checks that follow links: anything there, a folder, its size.
bool path_exists(const fs::path& path);
bool is_folder(const fs::path& path);
std::optional<std::uint64_t> followed_size(const fs::path& path);
// A LevelDB table or log by its extension ("ldb" or "log").
bool is_leveldb_file(const fs::path& path);

// One read of up to `max_bytes` from the start of a regular file.
std::optional<std::string> read_file_head(const fs::path& path, std::size_t max_bytes);

}  // namespace cw::ai_prompts
