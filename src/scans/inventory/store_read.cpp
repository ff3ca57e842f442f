#include "scans/inventory/store_read.h"

#include "base/snapshot.h"

namespace cw::inventory {

void read_store(const std::filesystem::path& file, std::string_view store, CopyWarning copy, BrowserScan& out,
                const std::function<void(sqlite3* db, browsers::DamageNote& damage)>& read) {
  using browsers::StoreStep;
  Snapshot snap(file);
  if (!snap.ok()) {
    const bool copy_failed = snap.failure() == Snapshot::Failure::Snapshot;
    // A copy refused by the scan's limits is always said: the store exists.
    const bool limited = snap.error() == SNAPSHOT_TOO_LARGE || snap.error() == SNAPSHOT_TOO_SLOW;
    if (copy_failed && copy == CopyWarning::Silent && !limited) return;
    out.warnings.push_back(
        browsers::store_warning({copy_failed ? StoreStep::Snapshot : StoreStep::Open, snap.error()}, store));
    return;
  }
  browsers::DamageNote damage;
  read(snap.db(), damage);
  if (damage.error) out.warnings.push_back(browsers::store_warning({StoreStep::Read, *damage.error}, store));
}

}  // namespace cw::inventory
