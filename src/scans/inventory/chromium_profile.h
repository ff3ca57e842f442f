// The inventory of one Chromium-family browser's default profile: history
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

// Scans the default profile of `kind`, announcing each store on `events`
// before any is read. Never fails: problems leave figures at their defaults,
// and only the History and Cookie stores add a warning.
BrowserScan scan_one(browsers::BrowserKind kind, const EventBus& events);

// The same for a profile folder given directly (display name for events).
BrowserScan scan_chromium_profile(std::string_view display_name, const std::filesystem::path& profile,
                                  const EventBus& events);

}  // namespace cw::inventory
