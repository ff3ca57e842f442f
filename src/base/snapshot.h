// Read-only access to a foreign SQLite database: copy it to a private
// snapshot in the per-user temporary folder, open the copy read-only, read,
// delete the copy. Never opens, locks or writes the browser's own file, and
// never copies its journal companions (a running browser's newest writes
// still in its "-wal" file are not seen). Every reader of a browser store in
// the back end goes through here.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace cw {

namespace fs = std::filesystem;

inline constexpr std::string_view INVENTORY_PREFIX = "cw_";
inline constexpr std::string_view INVENTORY_FALLBACK = "cw-db";

// prefix + name + "_" + pid + ".sqlite" in the temporary folder, where name is
// the source's last component, or `fallback` when it has none or is not UTF-8.
fs::path snapshot_path(const fs::path& source, std::string_view prefix = INVENTORY_PREFIX,
                       std::string_view fallback = INVENTORY_FALLBACK);

// Copies the whole source file (only the main file, no journal companions) to
// its snapshot path and returns that path, or the error's text. The copy is
// created owner-only and exclusively: a stale file or link of that name is
// removed first, never followed.
Result<fs::path> snapshot_db(const fs::path& source, std::string_view prefix = INVENTORY_PREFIX,
                             std::string_view fallback = INVENTORY_FALLBACK);

// Removes a snapshot and the companions SQLite may have made beside it
// ("-wal", "-shm", "-journal"). Errors are ignored.
void remove_snapshot(const fs::path& path);

struct SqliteCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqliteDb = std::unique_ptr<sqlite3, SqliteCloser>;

// Opens with exactly the flags read-only and no-mutex. On failure returns
// SQLite's error text.
Result<SqliteDb> open_ro(const fs::path& path);

// One foreign database read through a snapshot: the copy is deleted (with its
// companions) when this goes out of scope, on every path. Like an open file,
// it carries whether opening worked (`ok()`, and otherwise which step failed
// and that step's error text).
class Snapshot {
 public:
  enum class Failure { None, Snapshot, Open };

  // Copies and opens `source`. On failure `failure()` says which step failed
  // and `error()` holds its text; no file is left behind.
  Snapshot(const fs::path& source, std::string_view prefix = INVENTORY_PREFIX,
           std::string_view fallback = INVENTORY_FALLBACK);
  ~Snapshot();
  Snapshot(const Snapshot&) = delete;
  Snapshot& operator=(const Snapshot&) = delete;

  bool ok() const { return db_ != nullptr; }
  sqlite3* db() const { return db_.get(); }
  Failure failure() const { return failure_; }
  const std::string& error() const { return error_; }

 private:
  fs::path path_;
  SqliteDb db_;
  Failure failure_ = Failure::None;
  std::string error_;
};

// A prepared statement; `ok()` is false when preparing failed (a missing table
// or another schema), which leaves the caller's figures at their defaults.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  // Advances to the next row; false at the end or on an error.
  bool step();
  sqlite3_stmt* get() const { return stmt_; }

  int column_type(int col) const { return sqlite3_column_type(stmt_, col); }
  bool is_null(int col) const { return column_type(col) == SQLITE_NULL; }
  // Typed reads: absent when the column's value is not of that storage class.
  std::optional<std::int64_t> int64(int col) const;
  std::optional<double> real(int col) const;
  std::optional<std::string> text(int col) const;
  // A text column without a copy; valid until the next step.
  std::optional<std::string_view> text_view(int col) const;

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// The first column of the first row of `sql` as a count: the value when it
// is an integer of at least 1, else 0 (also when the statement fails).
std::uint64_t count_of(sqlite3* db, std::string_view sql);

}  // namespace cw
