// Folder listing and the bounded stack of open folder handles behind every
// walk. Opens folders only (O_DIRECTORY | O_NOFOLLOW below the
// start); never opens, reads or changes a file.
#include "base/dir_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace cw::dir_walk {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;

bool is_dot_or_dotdot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

void append_entry(std::vector<char>& arena, const char* name, unsigned char type) {
  const std::size_t len = std::strlen(name);
  const std::size_t at = arena.size();
  arena.resize(at + len + 2);
  arena[at] = static_cast<char>(type);
  std::memcpy(arena.data() + at + 1, name, len + 1);
}

}  // namespace

int open_root(const std::filesystem::path& path) {
  if (path.empty()) return -1;
  return ::open(path.c_str(), kFolderFlags);
}

int open_child(int dir_fd, const char* name) {
  return ::openat(dir_fd, name, kFolderFlags | O_NOFOLLOW);
}

Listing::Iterator& Listing::Iterator::operator++() {
  p_ += 1 + std::strlen(p_ + 1) + 1;
  return *this;
}

#if defined(__linux__)

bool Listing::read(int dir_fd) {
  arena_.clear();
  // Raw directory records straight from the kernel: no per-entry allocation.
  alignas(8) static thread_local char buf[64 * 1024];
  for (;;) {
    const ssize_t n = ::getdents64(dir_fd, buf, sizeof buf);
    if (n == 0) return true;
    if (n < 0) {
      arena_.clear();
      return false;
    }
    for (ssize_t off = 0; off < n;) {
      const auto* d = reinterpret_cast<const dirent64*>(buf + off);
      off += d->d_reclen;
      if (!is_dot_or_dotdot(d->d_name)) append_entry(arena_, d->d_name, d->d_type);
    }
  }
}

#else

bool Listing::read(int dir_fd) {
  arena_.clear();
  const int own = ::dup(dir_fd);
  if (own < 0) return false;
  DIR* dir = ::fdopendir(own);
  if (dir == nullptr) {
    ::close(own);
    return false;
  }
  ::rewinddir(dir);
  for (;;) {
    errno = 0;
    const dirent* d = ::readdir(dir);
    if (d == nullptr) break;
    if (!is_dot_or_dotdot(d->d_name)) append_entry(arena_, d->d_name, d->d_type);
  }
  const bool ok = errno == 0;
  ::closedir(dir);
  if (!ok) arena_.clear();
  return ok;
}

#endif

FolderStack::FolderStack(int root_fd, std::size_t max_open) : max_open_(std::max<std::size_t>(max_open, 2)) {
  if (root_fd >= 0) {
    frames_.push_back(Frame{root_fd});
    open_ = 1;
  }
}

FolderStack::~FolderStack() {
  for (Frame& f : frames_)
    if (f.fd >= 0) ::close(f.fd);
}

int FolderStack::next() {
  while (!frames_.empty()) {
    Frame& top = frames_.back();
    if (!top.listed) {
      top.listed = true;
      return top.fd;  // a frame is pushed with its handle open
    }
    if (top.pending.empty()) {
      pop();
      continue;
    }
    std::string name = std::move(top.pending.back());
    top.pending.pop_back();
    if (top.fd < 0 && !reopen(frames_.size() - 1)) {
      top.pending.clear();
      continue;
    }
    const int child = open_child(top.fd, name.c_str());
    if (child < 0) continue;
    frames_.push_back(Frame{child, std::move(name)});
    ++open_;
    limit_open();
  }
  return -1;
}

void FolderStack::enter(std::string_view name) {
  if (!frames_.empty()) frames_.back().pending.emplace_back(name);
}

void FolderStack::pop() {
  if (frames_.back().fd >= 0) {
    ::close(frames_.back().fd);
    --open_;
  }
  frames_.pop_back();
}

// Closes the handles of the frames nearest the start (never the start itself,
// which anchors every reopening, nor the newest frame) until few enough are open.
void FolderStack::limit_open() {
  for (std::size_t i = 1; open_ > max_open_ && i + 1 < frames_.size(); ++i) {
    Frame& f = frames_[i];
    if (f.fd < 0) continue;
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) continue;  // cannot be recognised later: keep it open
    f.dev = st.st_dev;
    f.ino = st.st_ino;
    ::close(f.fd);
    f.fd = -1;
    --open_;
  }
}

bool FolderStack::reopen(std::size_t index) {
  std::size_t anchor = index;
  while (anchor > 0 && frames_[anchor].fd < 0) --anchor;
  if (frames_[anchor].fd < 0) return false;
  for (std::size_t k = anchor + 1; k <= index; ++k) {
    Frame& f = frames_[k];
    const int fd = open_child(frames_[k - 1].fd, f.name.c_str());
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_dev != f.dev || st.st_ino != f.ino) {
      ::close(fd);  // no longer the folder that was being walked
      return false;
    }
    f.fd = fd;
    ++open_;
  }
  limit_open();
  return true;
}

}  // namespace cw::dir_walk
