// Bounded, non-blocking reads of regular files.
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

constexpr std::size_t CHUNK = std::size_t{1} << 20;
constexpr std::size_t PROBE_BYTES = 4096;

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Opens without blocking (a FIFO would otherwise wait for a writer) and keeps
// the descriptor only when it names a regular file. `dir_fd` is AT_FDCWD or
// the folder `path` is relative to.
int open_regular(int dir_fd, const char* path, Links links, struct stat& st) {
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  if (links == Links::Refuse) flags |= O_NOFOLLOW;
  const int fd = ::openat(dir_fd, path, flags);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// One read, retried on interruption; -1 on error.
ssize_t read_some(int fd, char* buf, std::size_t n) {
  for (;;) {
    const ssize_t got = ::read(fd, buf, n);
    if (got >= 0 || errno != EINTR) return got;
  }
}

// `data` keeps what it held until it is overwritten: resizing a reused
// buffer then zero-fills only where it grows.
bool read_whole(int dir_fd, const char* path, Links links, Deadline deadline, std::string& data) {
  if (passed(deadline)) return false;
  struct stat st{};
  Fd fd(open_regular(dir_fd, path, links, st));
  if (fd.get() < 0) return false;
  const auto reported = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  // The reported size only sizes the first buffer; the loop trusts EOF and
  // the ceiling, not the size.
  data.resize(static_cast<std::size_t>(std::min<std::uint64_t>(reported, MAX_FILE_BYTES)));
  std::size_t have = 0;
  for (;;) {
    if (have == data.size()) {
      if (have >= MAX_FILE_BYTES) break;
      // Most files end where their size said: a small read finds the end
      // without growing (and zero-filling) the buffer by a whole chunk.
      std::array<char, PROBE_BYTES> probe;
      const ssize_t got = read_some(fd.get(), probe.data(), std::min<std::size_t>(PROBE_BYTES, MAX_FILE_BYTES - have));
      if (got < 0) return false;
      if (got == 0) break;
      data.append(probe.data(), static_cast<std::size_t>(got));
      have += static_cast<std::size_t>(got);
      if (passed(deadline)) return false;
      if (have < MAX_FILE_BYTES) data.resize(static_cast<std::size_t>(std::min<std::uint64_t>(have + CHUNK, MAX_FILE_BYTES)));
      continue;
    }
    const std::size_t want = std::min(CHUNK, data.size() - have);
    const ssize_t got = read_some(fd.get(), data.data() + have, want);
    if (got < 0) return false;
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
    if (passed(deadline)) return false;
  }
  data.resize(have);
  return true;
}

std::optional<std::string> read_whole(int dir_fd, const char* path, Links links, Deadline deadline) {
  std::string data;
  if (!read_whole(dir_fd, path, links, deadline, data)) return std::nullopt;
  return data;
}

}  // namespace

std::optional<std::string> read_whole_file(const fs::path& path, Links links, Deadline deadline) {
  return read_whole(AT_FDCWD, path.c_str(), links, deadline);
}

std::optional<std::string> read_whole_file_at(int dir_fd, const char* name, Deadline deadline) {
  return read_whole(dir_fd, name, Links::Refuse, deadline);
}

bool read_whole_file(const fs::path& path, Links links, Deadline deadline, std::string& bytes) {
  return read_whole(AT_FDCWD, path.c_str(), links, deadline, bytes);
}

bool read_whole_file_at(int dir_fd, const char* name, Deadline deadline, std::string& bytes) {
  return read_whole(dir_fd, name, Links::Refuse, deadline, bytes);
}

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
  const auto [r, t] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
  return r == root.end() && t != target.end();
}

bool is_leveldb_file(const fs::path& path) {
  const std::string name = path.filename().string();
  const auto ext = extension_of(name);
  return ext && (*ext == "ldb" || *ext == "log");
}

std::optional<std::string> read_file_head(const fs::path& path, std::size_t max_bytes) {
  struct stat st{};
  Fd fd(open_regular(AT_FDCWD, path.c_str(), Links::Follow, st));
  if (fd.get() < 0) return std::nullopt;
  std::string data(max_bytes, '\0');
  const ssize_t got = read_some(fd.get(), data.data(), max_bytes);
  if (got < 0) return std::nullopt;
  data.resize(static_cast<std::size_t>(got));
  return data;
}

}  // namespace cw::prompt_scan
