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

#include "base/files.h"
#include "scans/prompt_scan/ai_prompt.h"

namespace cw::prompt_scan {

namespace fs = std::filesystem;

enum class Links { Follow, Refuse };

// The whole file (its first MAX_FILE_BYTES bytes if it has grown past the
// ceiling since it was sized). Nothing when the file cannot be opened, is not
// a regular file, fails while being read, or the deadline passes first.
std::optional<std::string> read_whole_file(const fs::path& path, Links links, Deadline deadline);

// The same for the entry `name` of an open folder, never through a link.
std::optional<std::string> read_whole_file_at(int dir_fd, const char* name, Deadline deadline);

// False when `file` is a symbolic link whose target lies outside `store`
// (the folder it was listed in) or cannot be resolved; true for every
// other entry. A store's files are read through links only within it.
bool stays_in_store(const fs::path& file, const fs::path& store);

// A LevelDB table or log by its extension ("ldb" or "log").
bool is_leveldb_file(const fs::path& path);

// One read of up to `max_bytes` from the start of a regular file.
std::optional<std::string> read_file_head(const fs::path& path, std::size_t max_bytes);

}  // namespace cw::prompt_scan
