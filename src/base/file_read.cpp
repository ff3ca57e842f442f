// Bounded, non-blocking reads of regular files.
#include "base/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "base/text.h"

namespace cw {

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

Failure<std::string> cannot_read(const char* path, std::string_view why) {
  return failure("cannot read " + sanitize_utf8(path) + ": " + std::string(why));
}

Failure<std::string> cannot_read_errno(const char* path) { return cannot_read(path, std::strerror(errno)); }

bool passed(const ReadLimits& limits) {
  return limits.deadline && std::chrono::steady_clock::now() >= *limits.deadline;
}

Failure<std::string> too_late(const char* path) { return cannot_read(path, "the time limit passed"); }

// Opens without blocking (a FIFO would otherwise wait for a writer) and keeps
// the descriptor only when it names a regular file. `dir_fd` is AT_FDCWD or
// the folder `path` is relative to.
Result<int> open_regular(int dir_fd, const char* path, Links links, struct stat& st) {
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  if (links == Links::Refuse) flags |= O_NOFOLLOW;
  const int fd = ::openat(dir_fd, path, flags);
  if (fd < 0) return cannot_read_errno(path);
  if (::fstat(fd, &st) != 0) {
    auto fail = cannot_read_errno(path);
    ::close(fd);
    return fail;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return cannot_read(path, "not a regular file");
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
Result<> read_whole(int dir_fd, const char* path, const ReadLimits& limits, std::string& data) {
  if (passed(limits)) return too_late(path);
  struct stat st{};
  auto opened = open_regular(dir_fd, path, limits.links, st);
  if (!opened) return failure(std::move(opened.error));
  Fd fd(*opened);
  const std::uint64_t max = limits.max_bytes;
  const auto reported = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  // The reported size only sizes the first buffer; the loop trusts EOF and
  // the ceiling, not the size.
  data.resize(static_cast<std::size_t>(std::min<std::uint64_t>(reported, max)));
  std::size_t have = 0;
  for (;;) {
    if (have == data.size()) {
      if (have >= max) break;
      // Most files end where their size said: a small read finds the end
      // without growing (and zero-filling) the buffer by a whole chunk.
      std::array<char, PROBE_BYTES> probe;
      const ssize_t got = read_some(fd.get(), probe.data(), static_cast<std::size_t>(std::min<std::uint64_t>(PROBE_BYTES, max - have)));
      if (got < 0) return cannot_read_errno(path);
      if (got == 0) break;
      data.append(probe.data(), static_cast<std::size_t>(got));
      have += static_cast<std::size_t>(got);
      if (passed(limits)) return too_late(path);
      if (have < max) data.resize(static_cast<std::size_t>(std::min<std::uint64_t>(have + CHUNK, max)));
      continue;
    }
    const std::size_t want = std::min(CHUNK, data.size() - have);
    const ssize_t got = read_some(fd.get(), data.data() + have, want);
    if (got < 0) return cannot_read_errno(path);
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
    if (passed(limits)) return too_late(path);
  }
  data.resize(have);
  return {};
}

Result<std::string> read_whole(int dir_fd, const char* path, const ReadLimits& limits) {
  std::string data;
  auto r = read_whole(dir_fd, path, limits, data);
  if (!r) return failure(std::move(r.error));
  return data;
}

ReadLimits no_links(ReadLimits limits) {
  limits.links = Links::Refuse;
  return limits;
}

}  // namespace

Result<> read_whole_file(const fs::path& path, std::string& bytes, const ReadLimits& limits) {
  return read_whole(AT_FDCWD, path.c_str(), limits, bytes);
}

Result<> read_whole_file_at(int dir_fd, const char* name, std::string& bytes, const ReadLimits& limits) {
  return read_whole(dir_fd, name, no_links(limits), bytes);
}

Result<std::string> read_whole_file(const fs::path& path, const ReadLimits& limits) {
  return read_whole(AT_FDCWD, path.c_str(), limits);
}

Result<std::string> read_whole_file_at(int dir_fd, const char* name, const ReadLimits& limits) {
  return read_whole(dir_fd, name, no_links(limits));
}

Result<std::string> read_file_head(const fs::path& path, std::size_t max_bytes) {
  struct stat st{};
  auto opened = open_regular(AT_FDCWD, path.c_str(), Links::Follow, st);
  if (!opened) return failure(std::move(opened.error));
  Fd fd(*opened);
  std::string data(max_bytes, '\0');
  const ssize_t got = read_some(fd.get(), data.data(), max_bytes);
  if (got < 0) return cannot_read_errno(path.c_str());
  data.resize(static_cast<std::size_t>(got));
  return data;
}

}  // namespace cw
