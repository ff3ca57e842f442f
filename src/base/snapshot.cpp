#include "base/snapshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/platform.h"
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

// Copies all of in to out; false with errno set on failure.
bool copy_all(int in, int out) {
  for (;;) {
    ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
    if (n == 0) return true;
    if (n > 0) continue;
    if (errno == EINTR) continue;
    if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) break;
    return false;
  }
  // Fallback: plain reads and writes (from wherever the first call stopped).
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (ssize_t off = 0; off < n;) {
      ssize_t w = ::write(out, buf + off, static_cast<std::size_t>(n - off));
      if (w < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      off += w;
    }
  }
}

}  // namespace

fs::path snapshot_path(const fs::path& source, std::string_view prefix, std::string_view fallback) {
  std::string name = source.filename().string();
  if (name.empty() || name == "." || name == ".." || !is_valid_utf8(name)) name = std::string(fallback);
  std::string file = std::string(prefix) + name + "_" + std::to_string(::getpid()) + ".sqlite";
  return platform::temp_dir() / file;
}

Result<fs::path> snapshot_db(const fs::path& source, std::string_view prefix, std::string_view fallback) {
  const fs::path dest = snapshot_path(source, prefix, fallback);
  Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (in.fd < 0) return failure(errno_text(errno));
  struct stat st{};
  if (::fstat(in.fd, &st) != 0) return failure(errno_text(errno));
  // Only a regular file is copied: a FIFO or device behind the name would
  // block or never end.
  if (!S_ISREG(st.st_mode)) return failure("not a regular file");
  // Replace whatever has the snapshot's name (a stale copy, or a link planted
  // by someone else) and create the copy exclusively, owner-only.
  remove_snapshot(dest);
  Fd out(::open(dest.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (out.fd < 0) return failure(errno_text(errno));
  if (!copy_all(in.fd, out.fd)) {
    const int err = errno;
    ::unlink(dest.c_str());
    return failure(errno_text(err));
  }
  return dest;
}

void remove_snapshot(const fs::path& path) {
  ::unlink(path.c_str());
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    std::string companion = path.string() + suffix;
    ::unlink(companion.c_str());
  }
}

Result<SqliteDb> open_ro(const fs::path& path) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  SqliteDb db(raw);
  if (rc != SQLITE_OK) {
    return failure(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
  }
  return db;
}

Snapshot::Snapshot(const fs::path& source, std::string_view prefix, std::string_view fallback) {
  auto copied = snapshot_db(source, prefix, fallback);
  if (!copied.ok) {
    failure_ = Failure::Snapshot;
    error_ = std::move(copied.error);
    return;
  }
  path_ = std::move(copied.value);
  auto opened = open_ro(path_);
  if (!opened.ok) {
    failure_ = Failure::Open;
    error_ = std::move(opened.error);
    remove_snapshot(path_);
    path_.clear();
    return;
  }
  db_ = std::move(opened.value);
}

Snapshot::~Snapshot() {
  db_.reset();
  if (!path_.empty()) remove_snapshot(path_);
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
