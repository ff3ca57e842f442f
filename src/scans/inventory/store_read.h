// How the inventory reads one browser store and says when it could not: the
// store is read through a snapshot, and a warning naming the store is added
// when the copy, the open or a read that SQLite refused as damaged failed.
// The figures keep whatever was read before the failure.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string_view>

#include "browsers/store_damage.h"
#include "scans/inventory/browser_scan.h"

namespace cw::inventory {

// Whether a failed copy of the store is worth a warning; a failed open, a
// damaged store and a copy refused by the scan's time or size limits always
// are.
enum class CopyWarning { Warn, Silent };

// Reads `file` through a snapshot with `read`, which checks `damage` after
// each statement; adds "snapshot <store>: ", "open <store>: " or
// "read <store>: " and the error's text to `out.warnings` on failure.
void read_store(const std::filesystem::path& file, std::string_view store, CopyWarning copy, BrowserScan& out,
                const std::function<void(sqlite3* db, browsers::DamageNote& damage)>& read);

}  // namespace cw::inventory
