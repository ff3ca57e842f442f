// The prompt scan's read buffer and store-file tests.
#include "scans/prompt_scan/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "base/files.h"

namespace cw::prompt_scan {

namespace {

struct KeptBuffer {
  std::string bytes;
  bool in_use = false;
};

KeptBuffer& kept_buffer() {
  thread_local KeptBuffer kept;
  return kept;
}

}  // namespace

// Starts on own_ and switches to the thread's kept buffer only when no other ReadBuffer on this
// thread holds it; kept_ records that claim, so only the claimer gives the buffer back.
ReadBuffer::ReadBuffer() : bytes_(&own_) {
  KeptBuffer& kept = kept_buffer();
  if (!kept.in_use) {
    kept.in_use = true;
    kept_ = true;
    bytes_ = &kept.bytes;
  }
}

ReadBuffer::~ReadBuffer() {
  if (!kept_) return;
  KeptBuffer& kept = kept_buffer();
  // Capacity above KEPT_READ_BYTES is freed by swapping with an empty string; smaller room, and
  // the bytes in it, stay for the next ReadBuffer on this thread.
  if (kept.bytes.capacity() > KEPT_READ_BYTES) std::string().swap(kept.bytes);
  kept.in_use = false;
}

bool stays_in_store(const fs::path& file, const fs::path& store) {
  struct stat st{};
  if (::lstat(file.c_str(), &st) != 0) return true;  // the read that follows fails on its own
  if (!S_ISLNK(st.st_mode)) return true;
  std::error_code ec;
  const fs::path target = fs::canonical(file, ec);
  if (ec) return false;
  const fs::path root = fs::canonical(store, ec);
  if (ec) return false;
  // Compared component by component, the link's target must lie strictly below the store: with
  // store /s, /s/x/f passes, while /s itself and /sx/f fail.
  const auto [r, t] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
  return r == root.end() && t != target.end();
}

bool is_leveldb_file(const fs::path& path) {
  const std::string name = path.filename().string();
  const auto ext = extension_of(name);
  return ext && (*ext == "ldb" || *ext == "log");
}

}  // namespace cw::prompt_scan
