#include "browsers/store_damage.h"

namespace cw::browsers {

std::optional<std::string> damage_of(sqlite3* db) {
  if (db == nullptr) return std::nullopt;
  const int code = sqlite3_extended_errcode(db) & 0xff;
  if (code == SQLITE_INTERRUPT) return std::string("stopped at its time limit (the store may be hostile)");
  // Connections wait while another holds the copy locked, until their
  // deadline; still locked then, the read got nothing.
  if (code == SQLITE_BUSY || code == SQLITE_LOCKED) return std::string("still locked at its time limit");
  if (code != SQLITE_CORRUPT && code != SQLITE_NOTADB) return std::nullopt;
  return std::string(sqlite3_errmsg(db));
}

std::string store_warning(const StoreFailure& failure, std::string_view store) {
  const std::string_view verb = failure.step == StoreStep::Snapshot ? "snapshot "
                                : failure.step == StoreStep::Open   ? "open "
                                                                    : "read ";
  std::string out(verb);
  out.append(store).append(": ").append(failure.error);
  return out;
}

}  // namespace cw::browsers
