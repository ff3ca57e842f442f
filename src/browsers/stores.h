// The other stores of a Chromium-family or Firefox profile - cookies, saved
// logins and form data - where they lie in a profile folder and what is read
// from them: cookie host names, how many logins and form entries there are,
// and Firefox's search-bar entries (the searches typed, which the browser
// shows again). Never reads a cookie value, password, login field or any
// other form value; reads only open snapshots (and Firefox's logins.json,
// which is counted, not kept).
// Formats: docs/formats.md, "Chromium Cookies", "Chromium Login Data", "Chromium Web Data",
// "Firefox profile stores (cookies, logins, form history)".
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace cw::browsers {

// The store files of one profile folder that exist (links followed).
struct ProfileStores {
  std::optional<std::filesystem::path> history, cookies, logins, web_data;
};
ProfileStores find_stores(const std::filesystem::path& profile);

inline constexpr std::string_view SQL_COOKIE_HOSTS = "SELECT host_key FROM cookies";
inline constexpr std::string_view SQL_LOGIN_COUNT = "SELECT COUNT(*) FROM logins";
inline constexpr std::string_view SQL_AUTOFILL_COUNT = "SELECT COUNT(*) FROM autofill";

// Each cookie's host, without its leading dots.
void read_cookie_hosts(sqlite3* db, const std::function<void(std::string_view host)>& each);
// Saved logins of a "Login Data" store; form entries of a "Web Data" store.
std::uint64_t count_logins(sqlite3* db);
std::uint64_t count_autofill(sqlite3* db);

// The stores of one Firefox profile folder that exist (links followed).
// Saved logins are in "logins.json" or "logins.db" (newer releases create
// the database and may leave it empty); both are listed when both exist.
struct FirefoxStores {
  std::optional<std::filesystem::path> places, cookies, logins_db, logins_json, form_history;
};
FirefoxStores find_firefox_stores(const std::filesystem::path& profile);

inline constexpr std::string_view SQL_FIREFOX_COOKIE_HOSTS = "SELECT host FROM moz_cookies";
// Local logins not deleted, and synced ones no local edit overrides.
inline constexpr std::string_view SQL_FIREFOX_LOGIN_COUNT =
    "SELECT (SELECT COUNT(*) FROM loginsL WHERE is_deleted = 0) + "
    "(SELECT COUNT(*) FROM loginsM WHERE is_overridden = 0)";
inline constexpr std::string_view FIREFOX_SEARCHBAR_FIELD = "searchbar-history";
inline constexpr std::string_view SQL_FIREFOX_FORM_COUNT =
    "SELECT COUNT(*) FROM moz_formhistory WHERE fieldname <> 'searchbar-history'";
inline constexpr std::string_view SQL_FIREFOX_SEARCHBAR =
    "SELECT value, lastUsed FROM moz_formhistory WHERE fieldname = 'searchbar-history' "
    "ORDER BY lastUsed DESC LIMIT 8";

// A logins.json larger than this is not read (the browser's own files are a
// few hundred kilobytes even with thousands of logins).
inline constexpr std::uintmax_t FIREFOX_LOGINS_JSON_MAX_BYTES = 64u << 20;

// Each cookie host of a cookies.sqlite, without its leading dots.
void read_firefox_cookie_hosts(sqlite3* db, const std::function<void(std::string_view host)>& each);
// Saved logins of a logins.db store.
std::uint64_t count_firefox_logins(sqlite3* db);
// The entries of logins.json's "logins" list; the reason when the file is
// too large or is not such a file (none when it cannot be read at all).
// Nothing of an entry is looked at.
struct LoginsJsonCount {
  std::uint64_t count = 0;
  std::optional<std::string> error;
};
LoginsJsonCount count_firefox_logins_json(const std::filesystem::path& file);
// Form entries of a formhistory.sqlite other than the search bar's.
std::uint64_t count_firefox_form_entries(sqlite3* db);
// The eight newest search-bar entries, newest first, with their last use
// (Unix seconds).
void read_firefox_searchbar(sqlite3* db,
                            const std::function<void(std::string&& query, std::optional<std::int64_t> unix_time)>& each);

}  // namespace cw::browsers
