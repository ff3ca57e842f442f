#include "browsers/stores.h"

#include "base/files.h"
#include "base/json.h"
#include "base/snapshot.h"
#include "base/text.h"
#include "browsers/history.h"
#include "browsers/times.h"

#include <fstream>
#include <iterator>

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

namespace {

void read_hosts(sqlite3* db, std::string_view sql, const std::function<void(std::string_view host)>& each) {
  Statement s(db, sql);
  while (s.step()) {
    auto host = s.text_view(0);
    if (!host) continue;
    const auto start = host->find_first_not_of('.');
    host->remove_prefix(start == std::string_view::npos ? host->size() : start);
    each(*host);
  }
}

}  // namespace

void read_cookie_hosts(sqlite3* db, const std::function<void(std::string_view host)>& each) {
  read_hosts(db, SQL_COOKIE_HOSTS, each);
}

std::uint64_t count_logins(sqlite3* db) { return count_of(db, SQL_LOGIN_COUNT); }
std::uint64_t count_autofill(sqlite3* db) { return count_of(db, SQL_AUTOFILL_COUNT); }

FirefoxStores find_firefox_stores(const fs::path& profile) {
  auto if_file = [&](const char* name) -> std::optional<fs::path> {
    fs::path p = profile / name;
    if (path_exists(p) && !is_folder(p)) return p;
    return std::nullopt;
  };
  return {if_file("places.sqlite"), if_file("cookies.sqlite"), if_file("logins.db"), if_file("logins.json"),
          if_file("formhistory.sqlite")};
}

void read_firefox_cookie_hosts(sqlite3* db, const std::function<void(std::string_view host)>& each) {
  read_hosts(db, SQL_FIREFOX_COOKIE_HOSTS, each);
}

std::uint64_t count_firefox_logins(sqlite3* db) { return count_of(db, SQL_FIREFOX_LOGIN_COUNT); }

LoginsJsonCount count_firefox_logins_json(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  // A file that cannot be reached is left unsaid, like a login store whose
  // copy failed; one that is there but is no such file is named.
  if (ec) return {};
  if (size > FIREFOX_LOGINS_JSON_MAX_BYTES) return {0, "file is larger than this program reads"};
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const Json j = Json::parse(bytes, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return {0, "not a saved-logins file"};
  const auto logins = j.find("logins");
  if (logins == j.end()) return {0, std::nullopt};  // a file with no logins yet
  if (!logins->is_array()) return {0, "not a saved-logins file"};
  return {logins->size(), std::nullopt};
}

std::uint64_t count_firefox_form_entries(sqlite3* db) { return count_of(db, SQL_FIREFOX_FORM_COUNT); }

void read_firefox_searchbar(sqlite3* db,
                            const std::function<void(std::string&& query, std::optional<std::int64_t> unix_time)>& each) {
  Statement s(db, SQL_FIREFOX_SEARCHBAR);
  while (s.step()) {
    const auto value = s.text_view(0);
    if (!value) continue;
    const auto used = s.int64(1);
    each(truncate_utf8(*value, MAX_READ_TITLE_BYTES), used ? firefox_time_to_unix(*used) : std::nullopt);
  }
}

}  // namespace cw::browsers
