// The inventory of one Chromium-family browser's profiles: history
// size and span, top sites, recent visits and searches, cookies and tracker
// cookies, saved-login and form-fill counts. Counts and samples only: never
// reads a password, cookie value or form value, and never opens a browser's
// own file (every store is read through a private snapshot).
#pragma once

#include <filesystem>
#include <string_view>

#include "base/scan_progress.h"
#include "browsers/catalog.h"
#include "scans/inventory/browser_scan.h"

namespace cw::inventory {

// Store labels announced before a store is read.
inline constexpr std::string_view LABEL_HISTORY = "History database";
inline constexpr std::string_view LABEL_COOKIES = "Cookie jar";
inline constexpr std::string_view LABEL_LOGINS = "Login store";
inline constexpr std::string_view LABEL_FORM_DATA = "Form-data store";

// Scans every profile of `kind` (browsers::installed_profiles) and sums
// them into one record, announcing each profile's stores on `events` before
// they are read. Installed when one of the browser's data folders exists.
// Never fails: problems leave figures at their defaults, and only the
// History and Cookie stores add a warning.
BrowserScan scan_one(browsers::BrowserKind kind, const EventBus& events);

}  // namespace cw::inventory
