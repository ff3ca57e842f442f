// FmClient: one running classifier helper and its two pipes, asked one
// request at a time. It never waits past the caller's limit, never lets a
// dead helper's closed pipe end the application, and never leaves an ended
// helper unreaped. Not thread-safe: the shared client is used under its lock.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "classifier/classifier.h"

namespace cw::classifier {

// How long an answer is awaited after its request was written, at most.
inline constexpr std::chrono::milliseconds ANSWER_WAIT{2500};
// Bytes taken from the helper's output per read.
inline constexpr std::size_t READ_CHUNK = 8192;
// The longest answer line taken; a longer one is no answer and is skipped
// as it arrives, without being kept or parsed.
inline constexpr std::size_t MAX_ANSWER_LINE = 64 * 1024;

class FmClient {
 public:
  // Locates the helper and starts it; nothing when it is missing or cannot
  // be started.
  static std::optional<FmClient> spawn();
  // Starts the executable at `exe` with no arguments, its standard input and
  // output on new pipes and its standard error on the null device.
  static std::optional<FmClient> spawn_at(const std::filesystem::path& exe);

  FmClient(FmClient&& other) noexcept;
  FmClient& operator=(FmClient&& other) noexcept;
  FmClient(const FmClient&) = delete;
  FmClient& operator=(const FmClient&) = delete;
  // Kills the helper, waits for it to end and closes both pipes.
  ~FmClient();

  // Sends `prompt` with the next id and reads the answer line, waiting at
  // most until the earlier of `deadline` and 2.5 s after writing. A passed
  // deadline writes nothing and uses no id. An answer to an earlier request
  // that arrived after its caller gave up is recognised by its id and
  // skipped.
  std::optional<ClassifyResponse> classify(const std::string& prompt, Clock::time_point deadline);

  // The id of the last request written (0 before the first).
  std::uint64_t next_id() const { return next_id_; }
  // The helper's process id, or -1 once it has been reaped.
  pid_t child_pid() const { return child_; }

 private:
  FmClient(pid_t child, int stdin_fd, int stdout_fd);
  void close_all() noexcept;
  bool write_pending(Clock::time_point deadline);
  std::optional<std::string> read_line(Clock::time_point limit);
  void reap_if_ended(Clock::time_point until);

  pid_t child_ = -1;
  int stdin_fd_ = -1;   // non-blocking, our end of the helper's standard input
  int stdout_fd_ = -1;  // non-blocking, our end of the helper's standard output
  std::uint64_t next_id_ = 0;
  std::string read_buffer_;  // bytes read past the last line handed out
  std::string unsent_;       // request bytes the helper has not taken yet
  bool output_ended_ = false;
  bool skipping_line_ = false;  // inside an over-long line, dropped up to its line feed
};

}  // namespace cw::classifier
