// Damaged stores said out loud. A browser store that exists but that SQLite
// refuses as corrupt or as not a database, or that cannot be read within the
// time limit, reads as fewer rows (or none); the
// readers keep whatever they got, and this names the failure so a scan can
// warn instead of reporting a damaged store as an empty one. Never repairs
// or writes a store.
#pragma once

#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>

namespace cw::browsers {

// SQLite's message when the last call on `db` ended with a corruption or
// not-a-database error (SQLITE_CORRUPT, SQLITE_NOTADB), a note when it was
// stopped at its deadline (SQLITE_INTERRUPT: a read that never ends, as
// over an endless recursive view, is cut off there) or still found the copy
// locked by another connection then (SQLITE_BUSY, SQLITE_LOCKED); nothing
// otherwise (no damage found is the ordinary answer, so std::optional).
// A failed prepare or step leaves its error on the connection after the
// statement is finalized, so this is asked right after each read.
std::optional<std::string> damage_of(sqlite3* db);

// The first damage reported on one connection over several reads.
struct DamageNote {
  std::optional<std::string> error;
  void check(sqlite3* db) {
    if (!error) error = damage_of(db);
  }
};

// Which step of reading a store failed.
enum class StoreStep { Snapshot, Open, Read };

struct StoreFailure {
  StoreStep step;
  std::string error;  // the file-system or SQLite error's text
};

// "snapshot <store>: <error>", "open <store>: <error>" or
// "read <store>: <error>".
std::string store_warning(const StoreFailure& failure, std::string_view store);

}  // namespace cw::browsers
