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

// The same reads into `bytes`, whose room is reused from file to file (a
// large file then needs no fresh pages). False, with `bytes` holding
// nothing useful, where the others give nothing.
bool read_whole_file(const fs::path& path, Links links, Deadline deadline, std::string& bytes);
bool read_whole_file_at(int dir_fd, const char* name, Deadline deadline, std::string& bytes);

// The buffer a thread reads its files into, kept from one ReadBuffer to the
// next so that reading file after file reuses its room; room beyond
// KEPT_READ_BYTES is given back when the ReadBuffer ends. A ReadBuffer made
// while another lives on the same thread gets a buffer of its own.
class ReadBuffer {
 public:
  static constexpr std::size_t KEPT_READ_BYTES = std::size_t{8} << 20;
  ReadBuffer();
  ~ReadBuffer();
  ReadBuffer(const ReadBuffer&) = delete;
  ReadBuffer& operator=(const ReadBuffer&) = delete;
  std::string& bytes() { return *bytes_; }

 private:
  std::string own_;
  std::string* bytes_;
  bool kept_ = false;
};

// False when `file` is a symbolic link whose target lies outside `store`
// (the folder it was listed in) or cannot be resolved; true for every
// other entry. A store's files are read through links only within it.
bool stays_in_store(const fs::path& file, const fs::path& store);

// A LevelDB table or log by its extension ("ldb" or "log").
bool is_leveldb_file(const fs::path& path);

// One read of up to `max_bytes` from the start of a regular file.
std::optional<std::string> read_file_head(const fs::path& path, std::size_t max_bytes);

}  // namespace cw::prompt_scan
