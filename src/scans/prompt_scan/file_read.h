// Bounded reads of foreign files for the prompt scan: the limits its whole-file
// reads (base/file_read.h) are held to, the per-thread read buffer, and which
// files of a store are read. Never writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/file_read.h"
#include "base/files.h"
#include "scans/prompt_scan/ai_prompt.h"

namespace cw::prompt_scan {

namespace fs = std::filesystem;

// How the prompt scan reads a whole file (base/file_read.h): never more than
// MAX_FILE_BYTES (the first MAX_FILE_BYTES of a file that has grown past the
// ceiling since it was sized), and not after the scan's deadline.
inline ReadLimits scan_read_limits(Deadline deadline, Links links = Links::Follow) {
  return ReadLimits{links, MAX_FILE_BYTES, deadline};
}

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

}  // namespace cw::prompt_scan
