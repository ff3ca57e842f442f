#include "browsers/stores.h"

#include "base/files.h"
#include "base/snapshot.h"

namespace cw::browsers {

namespace fs = std::filesystem;

ProfileStores find_stores(const fs::path& profile) {
  auto if_exists = [](fs::path p) -> std::optional<fs::path> {
    if (path_exists(p)) return p;
    return std::nullopt;
  };
  ProfileStores s;
  s.history = if_exists(profile / "History");
  s.cookies = if_exists(profile / "Network" / "Cookies");
  if (!s.cookies) s.cookies = if_exists(profile / "Cookies");
  s.logins = if_exists(profile / "Login Data");
  s.web_data = if_exists(profile / "Web Data");
  return s;
}

void read_cookie_hosts(sqlite3* db, const std::function<void(std::string_view host)>& each) {
  Statement s(db, SQL_COOKIE_HOSTS);
  while (s.step()) {
    auto host = s.text_view(0);
    if (!host) continue;
    const auto start = host->find_first_not_of('.');
    host->remove_prefix(start == std::string_view::npos ? host->size() : start);
    each(*host);
  }
}

std::uint64_t count_logins(sqlite3* db) { return count_of(db, SQL_LOGIN_COUNT); }
std::uint64_t count_autofill(sqlite3* db) { return count_of(db, SQL_AUTOFILL_COUNT); }

}  // namespace cw::browsers
