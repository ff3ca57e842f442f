// The other stores of a Chromium-family profile - cookies, saved logins and
// form data - where they lie in a profile folder and what is read from them:
// cookie host names, and how many logins and form entries there are. Never
// reads a cookie value, password or form value; reads only open snapshots.
// Formats: docs/formats.md, "Chromium Cookies", "Chromium Login Data", "Chromium Web Data".
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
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

}  // namespace cw::browsers
