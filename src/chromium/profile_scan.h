// The inventory of one Chromium-family browser's default profile: history
// size and span, top sites, recent visits and searches, cookies and tracker
// cookies, saved-login and form-fill counts. Counts and samples only: never
// reads a password, cookie value or form value, and never opens a browser's
// own file (every store is read through a private snapshot).
#pragma once

#include <filesystem>
#include <string_view>

#include "base/scan_progress.h"
#include "chromium/browser_scan.h"
#include "chromium/catalog.h"

namespace cw::chromium {

// Store labels announced before a store is read.
inline constexpr std::string_view LABEL_HISTORY = "History database";
inline constexpr std::string_view LABEL_COOKIES = "Cookie jar";
inline constexpr std::string_view LABEL_LOGINS = "Login store";
inline constexpr std::string_view LABEL_FORM_DATA = "Form-data store";

// The statements, exactly as run.
inline constexpr std::string_view SQL_HISTORY_SPAN =
    "SELECT COUNT(*), MIN(last_visit_time), MAX(last_visit_time) FROM urls";
inline constexpr std::string_view SQL_HISTORY_SITES = "SELECT url, visit_count FROM urls";
inline constexpr std::string_view SQL_HISTORY_RECENT =
    "SELECT url, title, last_visit_time FROM urls ORDER BY last_visit_time DESC LIMIT 8";
inline constexpr std::string_view SQL_HISTORY_SEARCHES =
    "SELECT term, MAX(u.last_visit_time) FROM keyword_search_terms k JOIN urls u ON u.id = k.url_id "
    "GROUP BY term ORDER BY 2 DESC LIMIT 8";
inline constexpr std::string_view SQL_COOKIE_HOSTS = "SELECT host_key FROM cookies";
inline constexpr std::string_view SQL_LOGIN_COUNT = "SELECT COUNT(*) FROM logins";
inline constexpr std::string_view SQL_AUTOFILL_COUNT = "SELECT COUNT(*) FROM autofill";

// Scans the default profile of `kind`, announcing each store on `events`
// before any is read. Never fails: problems leave figures at their defaults,
// and only the History and Cookie stores add a warning.
BrowserScan scan_one(BrowserKind kind, const EventBus& events);

// The same for a profile folder given directly (display name for events).
BrowserScan scan_chromium_profile(std::string_view display_name, const std::filesystem::path& profile,
                                  const EventBus& events);

}  // namespace cw::chromium
