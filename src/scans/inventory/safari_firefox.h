// Safari's and Firefox's history inventories in the BrowserScan shape:
// history size and span, top sites and recent visits (no cookies, logins or
// searches). Reads only private snapshots; never opens the browsers' files.
#pragma once

#include <string_view>

#include "base/scan_progress.h"
#include "browsers/catalog.h"
#include "scans/inventory/browser_scan.h"

namespace cw::inventory {

inline constexpr std::string_view LABEL_SAFARI_HISTORY = "History database";
inline constexpr std::string_view LABEL_FIREFOX_HISTORY = "places.sqlite (history)";

BrowserScan scan_safari(const EventBus& events);
// Reads every profile of browsers::installed_profiles(kind) (a Firefox-engine
// row) that holds a history database and sums them; installed when there is
// one.
BrowserScan scan_firefox(const EventBus& events, browsers::BrowserKind kind = browsers::BrowserKind::Firefox);

}  // namespace cw::inventory
