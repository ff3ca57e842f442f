// Safari's and Firefox's history inventories in the BrowserScan shape:
// history size and span, top sites and recent visits (no cookies, logins or
// searches). Reads only private snapshots; never opens the browsers' files.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "base/scan_progress.h"
#include "chromium/browser_scan.h"

namespace cw::chromium {

inline constexpr std::string_view SAFARI_NAME = "Safari";
inline constexpr std::string_view FIREFOX_NAME = "Firefox";
inline constexpr std::string_view LABEL_FIREFOX_HISTORY = "places.sqlite (history)";

inline constexpr std::string_view SQL_SAFARI_SPAN =
    "SELECT COUNT(*), MIN(visit_time), MAX(visit_time) FROM history_visits";
inline constexpr std::string_view SQL_SAFARI_SITES = "SELECT url, visit_count FROM history_items";
inline constexpr std::string_view SQL_SAFARI_RECENT =
    "SELECT i.url, COALESCE(v.title, '') AS title, v.visit_time FROM history_items i "
    "JOIN history_visits v ON v.history_item = i.id ORDER BY v.visit_time DESC LIMIT 8";
inline constexpr std::string_view SQL_FIREFOX_SPAN =
    "SELECT COUNT(*), MIN(last_visit_date), MAX(last_visit_date) FROM moz_places WHERE last_visit_date IS NOT NULL";
inline constexpr std::string_view SQL_FIREFOX_SITES = "SELECT url, visit_count FROM moz_places";
inline constexpr std::string_view SQL_FIREFOX_RECENT =
    "SELECT url, COALESCE(title, ''), last_visit_date FROM moz_places WHERE last_visit_date IS NOT NULL "
    "ORDER BY last_visit_date DESC LIMIT 8";

BrowserScan scan_safari(const EventBus& events);
BrowserScan scan_firefox(const EventBus& events);

// The Firefox profile to read among the entries of `profiles`: the one whose
// "places.sqlite" (a regular file, links followed) is largest, the first
// listed on ties. Nothing when no entry has one or the folder cannot be listed.
std::optional<std::filesystem::path> choose_firefox_profile(const std::filesystem::path& profiles);

}  // namespace cw::chromium
