// The history part of a BrowserScan, for every engine: size and span, top
// sites, recent visits and (Chromium family) recent searches, read from one
// open snapshot through the browsers' history reader.
#pragma once

#include <sqlite3.h>

#include "browsers/catalog.h"
#include "scans/inventory/browser_scan.h"

namespace cw::inventory {

void read_history_figures(sqlite3* db, browsers::Engine engine, BrowserScan& out);

}  // namespace cw::inventory
