// Read-only access to a foreign SQLite database: copy it to a private
// snapshot in the per-user temporary folder, open the copy read-only, read,
// delete the copy. Never opens, locks or writes the browser's own file and
// never creates a file beside it. Every reader of a browser store in the back
// end goes through here.
//
// Each copy has a name of its own (prefix, source name, process id and a
// serial number unique in the process), so concurrent readers of one store
// never touch each other's copies. Every live copy is known to the process:
// remove_live_snapshots() deletes them all (the signal clean-up calls it),
// and sweep_stale_snapshots() deletes copies left by ended processes.
// Format: docs/formats.md, "SQLite stores (how every browser database is read)".
#pragma once

#include <sqlite3.h>

#include <chrono>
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

// prefix + name + "_" + pid + "_" + serial + ".sqlite" in the temporary
// folder, where name is the source's last component, or `fallback` when it
// has none or is not UTF-8.
fs::path snapshot_path(const fs::path& source, std::string_view prefix, std::string_view fallback,
                       std::uint64_t serial);

// How long a snapshot's copying and every statement over it may take, when
// the caller gives no deadline of its own.
inline constexpr std::chrono::seconds DEFAULT_READ_BUDGET{30};

// What one snapshot may cost. A copy that would pass the deadline or whose
// store (main file and "-wal" together) is larger than `max_bytes` is not
// made: it fails with a message saying so, never leaving a partial store.
// Statements over the copy stop at the deadline (SQLite reports them
// interrupted).
struct SnapshotLimits {
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + DEFAULT_READ_BUDGET;
  std::uint64_t max_bytes = UINT64_MAX;
};

// The failure texts of a copy refused by its limits.
inline constexpr std::string_view SNAPSHOT_TOO_LARGE = "store larger than the scan's size cap";
inline constexpr std::string_view SNAPSHOT_TOO_SLOW = "copy not finished within the scan's time budget";

// Copies the whole source file to a snapshot path with the next serial
// number and returns that path, or the error's text. When the source has a
// "-wal" companion (a WAL-mode database, possibly with writes not yet
// checkpointed) it is copied beside the copy; main file then "-wal", again
// if the main file changed meanwhile, so the pair is consistent. Nothing is
// ever created beside the source. The copy is created owner-only and
// exclusively: a stale file or link of that name (left by an ended process
// that had this process id) is removed first, never followed. The copy
// stays registered as live until remove_snapshot().
Result<fs::path> snapshot_db(const fs::path& source, std::string_view prefix = INVENTORY_PREFIX,
                             std::string_view fallback = INVENTORY_FALLBACK, const SnapshotLimits& limits = {});

// Removes a snapshot and the companions SQLite may have made beside it
// ("-wal", "-shm", "-journal"), and forgets it as live. Errors are ignored.
void remove_snapshot(const fs::path& path);

// Removes every live snapshot of this process (with companions). Safe to call
// from any thread, also while other threads copy; not from a signal handler.
void remove_live_snapshots();

// Removes the snapshots (prefix "cw_", with companions) in the temporary
// folder that belong to this user and whose process has ended. Never touches
// a link's target, another user's file or a live process's copy.
void sweep_stale_snapshots();

// The number of copies snapshot_db has made in this process (each store
// copy counted once, whatever its companions).
std::uint64_t snapshots_made();

// While one of these lives, snapshots in this process are shared per source
// file: the first Snapshot of a store copies it, every later Snapshot of the
// same file waits for and opens that same copy (or gets the same failure),
// and the copy is deleted when the last scope has ended and the last
// Snapshot using it is closed. A full scan holds one so that each store is
// copied once and every reader reads the same picture of it.
// The set's `limits` (the scan's), not the first reader's, decide whether a
// copy is made, so a reader with a short budget never costs the others a
// store. Each reader still gets a copy only within its own limits: one whose
// deadline passes first (also while it waits for another reader's copy), or
// whose size cap the store exceeds, fails as an unshared copy would.
// Scopes may nest and overlap; they share one set, with the first scope's
// limits.
class SharedSnapshots {
 public:
  explicit SharedSnapshots(const SnapshotLimits& limits = {});
  ~SharedSnapshots();
  SharedSnapshots(const SharedSnapshots&) = delete;
  SharedSnapshots& operator=(const SharedSnapshots&) = delete;
};

struct SharedCopy;

struct SqliteCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqliteDb = std::unique_ptr<sqlite3, SqliteCloser>;

// Opens with exactly the flags read-only and no-mutex. On failure returns
// SQLite's error text. Every statement on the connection is interrupted once
// `deadline` has passed.
Result<SqliteDb> open_ro(const fs::path& path,
                         std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() +
                                                                          DEFAULT_READ_BUDGET);

// One foreign database read through a snapshot: the copy is deleted (with its
// companions) when this goes out of scope, on every path. Like an open file,
// it carries whether opening worked (`ok()`, and otherwise which step failed
// and that step's error text).
class Snapshot {
 public:
  enum class Failure { None, Snapshot, Open };

  // Copies and opens `source` within `limits`. On failure `failure()` says
  // which step failed and `error()` holds its text; no file is left behind.
  Snapshot(const fs::path& source, std::string_view prefix = INVENTORY_PREFIX,
           std::string_view fallback = INVENTORY_FALLBACK, const SnapshotLimits& limits = {});
  ~Snapshot();
  Snapshot(const Snapshot&) = delete;
  Snapshot& operator=(const Snapshot&) = delete;

  bool ok() const { return db_ != nullptr; }
  sqlite3* db() const { return db_.get(); }
  // The private copy's path ("" when copying or opening failed).
  const fs::path& path() const { return path_; }
  Failure failure() const { return failure_; }
  const std::string& error() const { return error_; }

 private:
  fs::path path_;
  std::shared_ptr<SharedCopy> shared_;  // set when the copy belongs to a SharedSnapshots set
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
