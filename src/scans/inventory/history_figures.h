// The history part of a BrowserScan, for every engine: size and span, top
// sites, recent visits and (Chromium family) recent searches, read from one
// open snapshot through the browsers' history reader.
#pragma once

#include <sqlite3.h>

#include "browsers/catalog.h"
#include "browsers/store_damage.h"
#include "scans/inventory/browser_scan.h"

namespace cw::inventory {

// Fills the history figures; `damage` notes the first read that SQLite
// refused as damaged (the figures keep what was read).
void read_history_figures(sqlite3* db, browsers::Engine engine, BrowserScan& out, browsers::DamageNote& damage);

}  // namespace cw::inventory
