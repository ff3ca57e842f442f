#include "base/snapshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <map>
#include <set>
#include <vector>

#include "base/active_scopes.h"
#include "base/platform.h"
#include "base/stale_entries.h"
#include "base/text.h"

namespace cw {

namespace {

std::string errno_text(int err) { return std::strerror(err); }

struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

using SteadyClock = std::chrono::steady_clock;

// Bytes copied between two looks at the clock and the size cap.
constexpr std::size_t COPY_STEP = 8 << 20;

// Copies all of `in` (from its start) to `out` (truncated first), adding the
// bytes to `copied`; the error's text on failure, also when the cap or the
// deadline is passed on the way.
std::optional<std::string> copy_all(int in, int out, std::uint64_t& copied, const SnapshotLimits& limits) {
  if (::lseek(in, 0, SEEK_SET) != 0 || ::ftruncate(out, 0) != 0 || ::lseek(out, 0, SEEK_SET) != 0)
    return errno_text(errno);
  auto over = [&]() -> std::optional<std::string> {
    if (copied > limits.max_bytes) return std::string(SNAPSHOT_TOO_LARGE);
    if (SteadyClock::now() >= limits.deadline) return std::string(SNAPSHOT_TOO_SLOW);
    return std::nullopt;
  };
  for (;;) {
    if (auto stop = over()) return stop;
    ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, COPY_STEP, 0);
    if (n == 0) return std::nullopt;
    if (n > 0) {
      copied += static_cast<std::uint64_t>(n);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) break;
    return errno_text(errno);
  }
  // Fallback: plain reads and writes (from wherever the first call stopped).
  char buf[1 << 16];
  for (std::size_t since_check = 0;; ) {
    if (since_check >= COPY_STEP) {
      since_check = 0;
      if (auto stop = over()) return stop;
    }
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n == 0) return over();
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno_text(errno);
    }
    copied += static_cast<std::uint64_t>(n);
    since_check += static_cast<std::size_t>(n);
    for (ssize_t off = 0; off < n;) {
      ssize_t w = ::write(out, buf + off, static_cast<std::size_t>(n - off));
      if (w < 0) {
        if (errno == EINTR) continue;
        return errno_text(errno);
      }
      off += w;
    }
  }
}

constexpr const char* COMPANIONS[] = {"-wal", "-shm", "-journal"};

bool same_version(const struct stat& a, const struct stat& b) {
  return a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Creates `path` exclusively, owner-only, never through a link.
int create_private(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// Tries copying a main file that keeps changing this many times.
constexpr int COPY_ATTEMPTS = 4;

// The progress handler's deadline travels in its user-data pointer, so it
// needs no storage that must outlive the connection.
static_assert(sizeof(void*) >= sizeof(SteadyClock::rep));

int past_deadline(void* deadline) {
  const auto ticks = static_cast<SteadyClock::rep>(reinterpret_cast<std::intptr_t>(deadline));
  return SteadyClock::now().time_since_epoch().count() >= ticks ? 1 : 0;
}

// SQLite calls the handler every this many virtual-machine steps.
constexpr int PROGRESS_STEPS = 10000;

// Several connections may open one shared copy at once; while the first
// rebuilds a write-ahead log's index the others find the copy busy. They
// wait for that lock to be let go (SQLite asks again after each short
// sleep) until the deadline, instead of reading nothing.
int wait_while_busy(void* deadline, int tries) {
  if (past_deadline(deadline)) return 0;
  sqlite3_sleep(tries < 10 ? 1 : 10);
  return 1;
}

void unlink_with_companions(const std::string& path) {
  ::unlink(path.c_str());
  for (const char* suffix : COMPANIONS) ::unlink((path + suffix).c_str());
}

// The process's live snapshots. Once `closed` is set (the process is ending
// on a signal), no new copy is made.
struct LiveSet {
  std::mutex mutex;
  std::set<std::string> paths;
  bool closed = false;
};

LiveSet& live() {
  static LiveSet* set = new LiveSet;  // never destroyed: used until exit
  return *set;
}

std::atomic<std::uint64_t> next_serial{0};
std::atomic<std::uint64_t> copies_made{0};

bool register_live(const std::string& path) {
  LiveSet& l = live();
  std::lock_guard lock(l.mutex);
  if (l.closed) return false;
  l.paths.insert(path);
  return true;
}

void forget_live(const std::string& path) {
  LiveSet& l = live();
  std::lock_guard lock(l.mutex);
  l.paths.erase(path);
}

std::optional<std::uint64_t> number_of(std::string_view digits) {
  std::uint64_t n = 0;
  if (digits.empty()) return std::nullopt;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return n;
}

// The process id in a snapshot's file name ("cw_<name>_<pid>_<serial>.sqlite"
// or an older "cw_<name>_<pid>.sqlite", with or without a companion suffix).
std::optional<pid_t> owner_pid(std::string_view file) {
  if (!file.starts_with(INVENTORY_PREFIX)) return std::nullopt;
  for (std::string_view suffix : COMPANIONS) {
    if (file.ends_with(suffix)) {
      file.remove_suffix(suffix.size());
      break;
    }
  }
  constexpr std::string_view EXT = ".sqlite";
  if (!file.ends_with(EXT)) return std::nullopt;
  file.remove_suffix(EXT.size());
  auto last_number = [](std::string_view& s) -> std::optional<std::uint64_t> {
    const auto cut = s.rfind('_');
    if (cut == std::string_view::npos) return std::nullopt;
    auto n = number_of(s.substr(cut + 1));
    if (n) s = s.substr(0, cut);
    return n;
  };
  const auto last = last_number(file);
  if (!last) return std::nullopt;
  const auto before = last_number(file);
  const std::uint64_t pid = before ? *before : *last;
  if (pid == 0 || pid > static_cast<std::uint64_t>(INT32_MAX)) return std::nullopt;
  return static_cast<pid_t>(pid);
}

}  // namespace

fs::path snapshot_path(const fs::path& source, std::string_view prefix, std::string_view fallback,
                       std::uint64_t serial) {
  std::string name = source.filename().string();
  if (name.empty() || name == "." || name == ".." || !is_valid_utf8(name)) name = std::string(fallback);
  std::string file =
      std::string(prefix) + name + "_" + std::to_string(::getpid()) + "_" + std::to_string(serial) + ".sqlite";
  return platform::temp_dir() / file;
}

Result<fs::path> snapshot_db(const fs::path& source, std::string_view prefix, std::string_view fallback,
                             const SnapshotLimits& limits) {
  const fs::path dest = snapshot_path(source, prefix, fallback, next_serial.fetch_add(1));
  Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (in.fd < 0) return failure(errno_text(errno));
  struct stat st{};
  if (::fstat(in.fd, &st) != 0) return failure(errno_text(errno));
  // Only a regular file is copied: a FIFO or device behind the name would
  // block or never end.
  if (!S_ISREG(st.st_mode)) return failure("not a regular file");
  if (static_cast<std::uint64_t>(st.st_size) > limits.max_bytes) return failure(std::string(SNAPSHOT_TOO_LARGE));
  // The name is this call's alone within the process; whatever has it (a
  // stale copy of an ended process with this id, or a link planted by
  // someone else) is replaced, and the copy is created exclusively,
  // owner-only. It is registered before it exists, so a signal clean-up
  // never misses it.
  unlink_with_companions(dest.string());
  if (!register_live(dest.string())) return failure("the process is ending");
  copies_made.fetch_add(1);
  auto fail = [&](std::string error) -> Result<fs::path> {
    remove_snapshot(dest);
    return failure(std::move(error));
  };
  Fd out(create_private(dest.string()));
  if (out.fd < 0) return fail(errno_text(errno));
  const std::string source_wal = source.string() + "-wal";
  const std::string dest_wal = dest.string() + "-wal";
  std::optional<Fd> wal_out;
  // Main file first, then its "-wal": the "-wal" only grows by whole frames
  // that SQLite checks on reading, so the pair is consistent as long as no
  // checkpoint rewrote the main file meanwhile; when one did, copy again.
  for (int attempt = 0;; ++attempt) {
    std::uint64_t copied = 0;
    if (auto err = copy_all(in.fd, out.fd, copied, limits)) return fail(std::move(*err));
    Fd wal_in(::open(source_wal.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (wal_in.fd >= 0) {
      struct stat wal_st{};
      if (::fstat(wal_in.fd, &wal_st) != 0) return fail(errno_text(errno));
      if (S_ISREG(wal_st.st_mode)) {
        if (!wal_out) {
          wal_out.emplace(create_private(dest_wal));
          if (wal_out->fd < 0) return fail(errno_text(errno));
        }
        if (auto err = copy_all(wal_in.fd, wal_out->fd, copied, limits)) return fail(std::move(*err));
      }
    } else if (wal_out) {
      // The "-wal" went away (checkpointed and deleted) since the last try.
      if (::ftruncate(wal_out->fd, 0) != 0) return fail(errno_text(errno));
    }
    struct stat after{};
    if (::fstat(in.fd, &after) != 0) return fail(errno_text(errno));
    if (same_version(st, after)) break;
    if (attempt + 1 >= COPY_ATTEMPTS) return fail("the store kept changing while it was copied");
    st = after;
  }
  return dest;
}

void remove_snapshot(const fs::path& path) {
  unlink_with_companions(path.string());
  forget_live(path.string());
}

void remove_live_snapshots() {
  LiveSet& l = live();
  std::lock_guard lock(l.mutex);
  l.closed = true;
  for (const auto& path : l.paths) unlink_with_companions(path);
  l.paths.clear();
}

void sweep_stale_snapshots() {
  sweep_entries_of_ended_processes(platform::temp_dir(), owner_pid, StaleKind::File);
}

Result<SqliteDb> open_ro(const fs::path& path, SteadyClock::time_point deadline) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  SqliteDb db(raw);
  if (rc != SQLITE_OK) {
    return failure(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
  }
  void* const until = reinterpret_cast<void*>(static_cast<std::intptr_t>(deadline.time_since_epoch().count()));
  sqlite3_progress_handler(raw, PROGRESS_STEPS, past_deadline, until);
  sqlite3_busy_handler(raw, wait_while_busy, until);
  return db;
}

std::uint64_t snapshots_made() { return copies_made.load(); }

// One store's copy in a shared set: made once, by the first reader, within
// the set's limits; later readers wait for it.
struct SharedCopy {
  std::mutex mutex;
  std::condition_variable made_cv;
  bool copying = false;
  bool made = false;
  Result<fs::path> copy = failure(std::string());
  std::uint64_t bytes = 0;  // the copy's main file and "-wal" together
  ~SharedCopy() {
    if (copy.ok) remove_snapshot(copy.value);
  }
};

namespace {

struct SharedSet {
  explicit SharedSet(const SnapshotLimits& l) : limits(l) {}
  const SnapshotLimits limits;
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<SharedCopy>> copies;
};

ActiveScopes<SharedSet>& active() {
  static auto* a = new ActiveScopes<SharedSet>;  // never destroyed: used until exit
  return *a;
}

std::uint64_t size_or_zero(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

struct SharedAnswer {
  bool in_set = false;                // false when no set is active
  std::shared_ptr<SharedCopy> entry;  // the store's entry, once the reader got that far
  Result<fs::path> copy = failure(std::string());
};

// The shared copy of `source` in the active set, made on first use within
// the set's limits. A reader gets it only within its own limits: one whose
// deadline passes before the copy is there, or whose size cap the store
// exceeds, gets the failure its own limits give, without changing the copy
// for the others.
SharedAnswer shared_copy(const fs::path& source, std::string_view prefix, std::string_view fallback,
                         const SnapshotLimits& limits) {
  const std::shared_ptr<SharedSet> set = active().current();
  if (!set) return {};
  SharedAnswer answer;
  answer.in_set = true;
  if (SteadyClock::now() >= limits.deadline) {
    answer.copy = failure(std::string(SNAPSHOT_TOO_SLOW));
    return answer;
  }
  {
    std::lock_guard lock(set->mutex);
    auto& slot = set->copies[shared_store_key(source)];
    if (!slot) slot = std::make_shared<SharedCopy>();
    answer.entry = slot;
  }
  SharedCopy& entry = *answer.entry;
  std::unique_lock lock(entry.mutex);
  if (!entry.made && !entry.copying) {
    entry.copying = true;
    lock.unlock();
    auto copy = snapshot_db(source, prefix, fallback, set->limits);
    const std::uint64_t bytes = copy.ok ? size_or_zero(copy.value) + size_or_zero(copy.value.string() + "-wal") : 0;
    lock.lock();
    entry.copy = std::move(copy);
    entry.bytes = bytes;
    entry.made = true;
    entry.made_cv.notify_all();
  } else if (!entry.made_cv.wait_until(lock, limits.deadline, [&] { return entry.made; })) {
    answer.copy = failure(std::string(SNAPSHOT_TOO_SLOW));
    return answer;
  }
  if (entry.copy.ok && entry.bytes > limits.max_bytes) answer.copy = failure(std::string(SNAPSHOT_TOO_LARGE));
  else if (entry.copy.ok && SteadyClock::now() >= limits.deadline) answer.copy = failure(std::string(SNAPSHOT_TOO_SLOW));
  else answer.copy = entry.copy;
  return answer;
}

}  // namespace

SharedSnapshots::SharedSnapshots(const SnapshotLimits& limits) {
  active().enter([&] { return std::make_shared<SharedSet>(limits); });
}

SharedSnapshots::~SharedSnapshots() { active().leave(); }

Snapshot::Snapshot(const fs::path& source, std::string_view prefix, std::string_view fallback,
                   const SnapshotLimits& limits) {
  auto shared = shared_copy(source, prefix, fallback, limits);
  shared_ = std::move(shared.entry);
  auto copied = shared.in_set ? std::move(shared.copy) : snapshot_db(source, prefix, fallback, limits);
  if (!copied.ok) {
    failure_ = Failure::Snapshot;
    error_ = std::move(copied.error);
    return;
  }
  path_ = std::move(copied.value);
  auto opened = open_ro(path_, limits.deadline);
  if (!opened.ok) {
    failure_ = Failure::Open;
    error_ = std::move(opened.error);
    if (!shared_) remove_snapshot(path_);
    path_.clear();
    return;
  }
  db_ = std::move(opened.value);
}

Snapshot::~Snapshot() {
  db_.reset();
  // A shared copy goes with its last user (SharedCopy's destructor).
  if (!shared_ && !path_.empty()) remove_snapshot(path_);
}

Statement::Statement(sqlite3* db, std::string_view sql) {
  if (db == nullptr) return;
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

bool Statement::step() { return stmt_ != nullptr && sqlite3_step(stmt_) == SQLITE_ROW; }

std::optional<std::int64_t> Statement::int64(int col) const {
  if (column_type(col) != SQLITE_INTEGER) return std::nullopt;
  return sqlite3_column_int64(stmt_, col);
}

std::optional<double> Statement::real(int col) const {
  const int t = column_type(col);
  if (t != SQLITE_FLOAT && t != SQLITE_INTEGER) return std::nullopt;
  return sqlite3_column_double(stmt_, col);
}

std::optional<std::string> Statement::text(int col) const {
  auto view = text_view(col);
  if (!view) return std::nullopt;
  return std::string(*view);
}

std::optional<std::string_view> Statement::text_view(int col) const {
  if (column_type(col) != SQLITE_TEXT) return std::nullopt;
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
  const int n = sqlite3_column_bytes(stmt_, col);
  if (p == nullptr) return std::string_view();
  return std::string_view(p, static_cast<std::size_t>(n));
}

std::uint64_t count_of(sqlite3* db, std::string_view sql) {
  Statement s(db, sql);
  if (!s.step()) return 0;
  const auto n = s.int64(0);
  return n && *n >= 1 ? static_cast<std::uint64_t>(*n) : 0;
}

}  // namespace cw
