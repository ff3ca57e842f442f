// Reading a foreign file whole: the one whole-file reader, for the prompt
// scan's bounded reads of stored texts and the erase's reads of the stores it
// rewrites. Only regular files are read (a FIFO, device or socket behind a
// name is refused without blocking); a read can be held to a byte ceiling
// and a deadline. Never writes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include "base/result.h"

namespace cw {

namespace fs = std::filesystem;

// Whether a symbolic link at the name itself is followed.
enum class Links { Follow, Refuse };

struct ReadLimits {
  Links links = Links::Follow;
  // A file longer than this (also one that has grown past it since it was
  // sized) reads as its first max_bytes bytes.
  std::uint64_t max_bytes = std::numeric_limits<std::uint64_t>::max();
  // The read fails once this has passed (tested before and between chunks).
  std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt;
};

// The whole file into `bytes`, whose room is reused from call to call (a
// large file then needs no fresh pages); after a failure `bytes` holds
// nothing useful. Fails, naming the file ("cannot read <file>: <reason>"),
// when it cannot be opened, is not a regular file, fails while being read or
// the deadline passes first.
Result<> read_whole_file(const fs::path& path, std::string& bytes, const ReadLimits& limits = {});
// The same for the entry `name` of an open folder, never through a link.
Result<> read_whole_file_at(int dir_fd, const char* name, std::string& bytes, const ReadLimits& limits = {});

// The same reads into a fresh string.
Result<std::string> read_whole_file(const fs::path& path, const ReadLimits& limits = {});
Result<std::string> read_whole_file_at(int dir_fd, const char* name, const ReadLimits& limits = {});

// One read of up to `max_bytes` from the start of a regular file (links
// followed); fails as read_whole_file does.
Result<std::string> read_file_head(const fs::path& path, std::size_t max_bytes);

}  // namespace cw
