// Safari's and Firefox's inventories in the BrowserScan shape. Safari: history
// size and span, top sites and recent visits (no cookies, logins or
// searches). Firefox: as much as a Chromium-family profile - history,
// searches (search bar and the known engines' result pages), cookies and
// tracker cookies, saved-login and form-entry counts. Reads only private
// snapshots (and counts logins.json's entries); never opens a browser's
// database and never reads a cookie value, login or form value.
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
// one. Each profile's stores are announced before they are read
// ("places.sqlite (history)", then the Chromium family's cookie, login and
// form-data labels).
BrowserScan scan_firefox(const EventBus& events, browsers::BrowserKind kind = browsers::BrowserKind::Firefox);

}  // namespace cw::inventory
