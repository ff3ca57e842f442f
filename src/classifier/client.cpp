// The classifier helper process: starting it, writing requests and reading
// answer lines with bounded waits, and ending it. It must never block past a
// caller's limit, never die of SIGPIPE, and never kill a process it has
// already reaped.
#include "classifier/client.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <thread>

#include "classifier/locate.h"
#include "classifier/protocol.h"

extern char** environ;

namespace cw::classifier {

namespace {

bool make_pipe(int fds[2]) {
#if defined(__linux__)
  return ::pipe2(fds, O_CLOEXEC) == 0;
#else
  if (::pipe(fds) != 0) return false;
  ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
  return true;
#endif
}

void close_fd(int& fd) noexcept {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

void set_nonblocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// Milliseconds left until `limit`, rounded up so that a wait never ends
// before it; 0 once it has passed.
int millis_until(Clock::time_point limit) {
  auto left = limit - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<int>(std::min<long long>(ms, 60'000));
}

// Waits until `fd` reports `events` or `limit` passes; true when it is ready
// (or has hung up, which the next read or write reports).
bool wait_ready(int fd, short events, Clock::time_point limit) {
  for (;;) {
    int timeout = millis_until(limit);
    if (timeout == 0) return false;
    pollfd p{fd, events, 0};
    int rc = ::poll(&p, 1, timeout);
    if (rc > 0) return true;
    if (rc < 0 && errno != EINTR) return false;
  }
}

bool sigpipe_pending() {
  sigset_t pending;
  sigemptyset(&pending);
  return ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

// Keeps a write to a helper that has ended from raising SIGPIPE in this
// process: SIGPIPE is blocked for this thread while the guard lives, and a
// SIGPIPE raised meanwhile is taken off again before the old mask returns.
// Only this thread's mask is touched, so the rest of the application keeps
// whatever SIGPIPE handling it has.
class SigpipeGuard {
 public:
  SigpipeGuard() {
    sigemptyset(&pipe_set_);
    sigaddset(&pipe_set_, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe_set_, &old_mask_);
    was_pending_ = sigpipe_pending();
  }
  ~SigpipeGuard() {
    if (!was_pending_ && sigpipe_pending()) {
      int sig = 0;
      ::sigwait(&pipe_set_, &sig);
    }
    ::pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
  }
  SigpipeGuard(const SigpipeGuard&) = delete;
  SigpipeGuard& operator=(const SigpipeGuard&) = delete;

 private:
  sigset_t pipe_set_;
  sigset_t old_mask_;
  bool was_pending_ = false;
};

// True for the id of a request written before the one numbered `current`.
bool is_earlier_id(std::string_view id, std::uint64_t current) {
  if (id.empty() || id.size() > 20) return false;
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), value);
  return ec == std::errc() && end == id.data() + id.size() && value >= 1 && value < current;
}

}  // namespace

std::optional<FmClient> FmClient::spawn() {
  auto exe = locate_sidecar_binary();
  if (!exe) return std::nullopt;
  return spawn_at(*exe);
}

std::optional<FmClient> FmClient::spawn_at(const std::filesystem::path& exe) {
  int to_child[2] = {-1, -1};
  int from_child[2] = {-1, -1};
  if (!make_pipe(to_child)) return std::nullopt;
  if (!make_pipe(from_child)) {
    close_fd(to_child[0]);
    close_fd(to_child[1]);
    return std::nullopt;
  }

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The helper starts with no signal blocked and SIGPIPE at its default,
  // whatever the calling worker thread had.
  sigset_t none, pipe_default;
  sigemptyset(&none);
  sigemptyset(&pipe_default);
  sigaddset(&pipe_default, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &pipe_default);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  const std::string path = exe.string();
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, path.c_str(), &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);

  close_fd(to_child[0]);
  close_fd(from_child[1]);
  if (rc != 0) {
    close_fd(to_child[1]);
    close_fd(from_child[0]);
    return std::nullopt;
  }
  set_nonblocking(to_child[1]);
  set_nonblocking(from_child[0]);
  return FmClient(pid, to_child[1], from_child[0]);
}

FmClient::FmClient(pid_t child, int stdin_fd, int stdout_fd)
    : child_(child), stdin_fd_(stdin_fd), stdout_fd_(stdout_fd) {}

FmClient::FmClient(FmClient&& other) noexcept
    : child_(std::exchange(other.child_, -1)),
      stdin_fd_(std::exchange(other.stdin_fd_, -1)),
      stdout_fd_(std::exchange(other.stdout_fd_, -1)),
      next_id_(other.next_id_),
      read_buffer_(std::move(other.read_buffer_)),
      unsent_(std::move(other.unsent_)),
      output_ended_(other.output_ended_) {}

FmClient& FmClient::operator=(FmClient&& other) noexcept {
  if (this != &other) {
    close_all();
    child_ = std::exchange(other.child_, -1);
    stdin_fd_ = std::exchange(other.stdin_fd_, -1);
    stdout_fd_ = std::exchange(other.stdout_fd_, -1);
    next_id_ = other.next_id_;
    read_buffer_ = std::move(other.read_buffer_);
    unsent_ = std::move(other.unsent_);
    output_ended_ = other.output_ended_;
  }
  return *this;
}

FmClient::~FmClient() { close_all(); }

void FmClient::close_all() noexcept {
  if (child_ > 0) {
    ::kill(child_, SIGKILL);
    while (::waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
    }
    child_ = -1;
  }
  close_fd(stdin_fd_);
  close_fd(stdout_fd_);
}

void FmClient::reap_if_ended(Clock::time_point until) {
  while (child_ > 0) {
    pid_t rc = ::waitpid(child_, nullptr, WNOHANG);
    if (rc == child_ || (rc < 0 && errno == ECHILD)) {
      child_ = -1;
      return;
    }
    if (rc < 0 && errno == EINTR) continue;
    if (Clock::now() >= until) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

bool FmClient::write_pending(Clock::time_point deadline) {
  if (stdin_fd_ < 0) return false;
  SigpipeGuard guard;
  while (!unsent_.empty()) {
    ssize_t n = ::write(stdin_fd_, unsent_.data(), unsent_.size());
    if (n > 0) {
      unsent_.erase(0, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A helper that stops reading: the rest stays queued for the next
      // request, so the stream keeps whole lines.
      if (!wait_ready(stdin_fd_, POLLOUT, deadline)) return false;
      continue;
    }
    unsent_.clear();  // the helper has closed its input (EPIPE) or worse
    return false;
  }
  return true;
}

std::optional<std::string> FmClient::read_line(Clock::time_point limit) {
  for (;;) {
    auto newline = read_buffer_.find('\n');
    if (newline != std::string::npos) {
      // An over-long line is no answer (an empty line parses as none).
      std::string line = newline < MAX_ANSWER_LINE ? read_buffer_.substr(0, newline + 1) : std::string();
      read_buffer_.erase(0, newline + 1);
      return line;
    }
    if (read_buffer_.size() >= MAX_ANSWER_LINE) {
      // Too long already: drop it and the rest of it as it arrives.
      read_buffer_.clear();
      skipping_line_ = true;
      return std::string();
    }
    if (output_ended_) {
      if (read_buffer_.empty()) return std::nullopt;
      return std::exchange(read_buffer_, std::string());
    }
    if (!wait_ready(stdout_fd_, POLLIN, limit)) return std::nullopt;
    char chunk[READ_CHUNK];
    ssize_t n = ::read(stdout_fd_, chunk, sizeof chunk);
    if (n > 0) {
      std::string_view got(chunk, static_cast<std::size_t>(n));
      if (skipping_line_) {
        const auto end = got.find('\n');
        if (end == std::string_view::npos) continue;
        got.remove_prefix(end + 1);
        skipping_line_ = false;
      }
      read_buffer_.append(got);
    } else if (n == 0) {
      output_ended_ = true;
    } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
      output_ended_ = true;  // a read error ends the stream for good
      read_buffer_.clear();
    }
  }
}

std::optional<ClassifyResponse> FmClient::classify(const std::string& prompt, Clock::time_point deadline) {
  if (Clock::now() >= deadline) return std::nullopt;
  ++next_id_;
  unsent_ += encode_request_line(std::to_string(next_id_), prompt);
  unsent_ += '\n';
  if (!write_pending(deadline)) {
    reap_if_ended(Clock::now());
    return std::nullopt;
  }

  const auto limit = std::min(Clock::now() + ANSWER_WAIT, deadline);
  if (Clock::now() >= limit) return std::nullopt;
  for (;;) {
    auto line = read_line(limit);
    if (!line) {
      // At the end of its output the helper is normally exiting: give it a
      // moment to be reaped, within the caller's limit.
      if (output_ended_) reap_if_ended(std::min(Clock::now() + std::chrono::milliseconds(100), limit));
      return std::nullopt;
    }
    auto response = parse_response_line(*line);
    if (!response) return std::nullopt;
    // A late answer to a request whose caller gave up: skip it.
    if (is_earlier_id(response->id, next_id_)) continue;
    return response;
  }
}

}  // namespace cw::classifier
