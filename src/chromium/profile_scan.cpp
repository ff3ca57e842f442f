#include "chromium/profile_scan.h"

#include <algorithm>

#include "chromium/snapshot.h"
#include "chromium/store_read.h"
#include "chromium/times.h"
#include "chromium/trackers.h"

namespace cw::chromium {

namespace {

namespace fs = std::filesystem;

struct Stores {
  std::optional<fs::path> history, cookies, logins, web_data;
};

Stores find_stores(const fs::path& profile) {
  Stores s;
  auto if_exists = [](fs::path p) -> std::optional<fs::path> {
    if (file_exists(p)) return p;
    return std::nullopt;
  };
  s.history = if_exists(profile / "History");
  s.cookies = if_exists(profile / "Network" / "Cookies");
  if (!s.cookies) s.cookies = if_exists(profile / "Cookies");
  s.logins = if_exists(profile / "Login Data");
  s.web_data = if_exists(profile / "Web Data");
  return s;
}

// Adds "snapshot <name>: ..." or "open <name>: ..." for a failed store.
void warn(BrowserScan& out, const Snapshot& snap, std::string_view name) {
  const char* verb = snap.failure() == Snapshot::Failure::Snapshot ? "snapshot " : "open ";
  out.warnings.push_back(verb + std::string(name) + ": " + snap.error());
}

void read_history(const fs::path& file, BrowserScan& out) {
  Snapshot snap(file);
  if (!snap.ok()) return warn(out, snap, "History");
  sqlite3* db = snap.db();
  {
    Statement s(db, SQL_HISTORY_SPAN);
    if (s.step()) {
      const std::int64_t count = s.int64(0).value_or(0);
      out.history_total = count >= 1 ? static_cast<std::uint64_t>(count) : 0;
      out.history_oldest_unix = chromium_time_to_unix(s.int64(1).value_or(0));
      out.history_newest_unix = chromium_time_to_unix(s.int64(2).value_or(0));
      out.history_years_span = years_span(out.history_oldest_unix, out.history_newest_unix);
    }
  }
  {
    Statement s(db, SQL_HISTORY_SITES);
    HostCounts hosts;
    while (s.step()) {
      const auto url = s.text_view(0);
      const auto visits = s.int64(1);
      if (!url || !visits) continue;
      add_to_host(hosts, host_view(*url), static_cast<std::uint64_t>(std::max<std::int64_t>(*visits, 0)));
    }
    out.top_sites = top_sites(hosts);
  }
  {
    Statement s(db, SQL_HISTORY_RECENT);
    while (out.recent_visits.size() < RECENT_MAX && s.step()) {
      auto url = s.text(0);
      auto title = s.text(1);
      const auto when = s.int64(2);
      if (!url || !title || !when) continue;
      out.recent_visits.push_back({std::move(*url), std::move(*title), chromium_time_to_unix(*when)});
    }
  }
  {
    Statement s(db, SQL_HISTORY_SEARCHES);
    while (out.recent_searches.size() < RECENT_MAX && s.step()) {
      auto term = s.text(0);
      const auto when = s.int64(1);
      if (!term || !when) continue;
      out.recent_searches.push_back({std::move(*term), chromium_time_to_unix(*when)});
    }
  }
}

void read_cookies(const fs::path& file, BrowserScan& out) {
  Snapshot snap(file);
  if (!snap.ok()) return warn(out, snap, "Cookies");
  Statement s(snap.db(), SQL_COOKIE_HOSTS);
  HostCounts hosts;
  while (s.step()) {
    auto host = s.text_view(0);
    if (!host) continue;
    const auto start = host->find_first_not_of('.');
    host->remove_prefix(start == std::string_view::npos ? host->size() : start);
    add_to_host(hosts, *host, 1);
    ++out.cookies_total;
  }
  out.cookies_unique_domains = hosts.size();
  HostCounts trackers;
  for (const auto& [host, count] : hosts) {
    if (!matching_tracker(host)) continue;
    trackers.emplace(host, count);
    out.cookies_third_party_estimate += count;
  }
  for (auto& site : top_sites(trackers, TOP_TRACKERS_MAX))
    out.top_trackers.push_back({std::move(site.host), site.visit_count});
}

}  // namespace

BrowserScan scan_chromium_profile(std::string_view display_name, const fs::path& profile, const EventBus& events) {
  BrowserScan out = not_installed(display_name);
  out.installed = true;
  out.profile_path = utf8_path(profile);

  const Stores stores = find_stores(profile);
  const std::string name(display_name);
  auto announce = [&](const std::optional<fs::path>& store, std::string_view label) {
    if (store) emit_progress(events, active_resource(stage::BROWSERS, name, std::string(label)));
  };
  announce(stores.history, LABEL_HISTORY);
  announce(stores.cookies, LABEL_COOKIES);
  announce(stores.logins, LABEL_LOGINS);
  announce(stores.web_data, LABEL_FORM_DATA);

  if (stores.history) read_history(*stores.history, out);
  if (stores.cookies) read_cookies(*stores.cookies, out);
  if (stores.logins) {
    Snapshot snap(*stores.logins);
    if (snap.ok()) out.passwords_count = count_of(snap.db(), SQL_LOGIN_COUNT);
  }
  if (stores.web_data) {
    Snapshot snap(*stores.web_data);
    if (snap.ok()) out.autofill_entries = count_of(snap.db(), SQL_AUTOFILL_COUNT);
  }
  return out;
}

BrowserScan scan_one(BrowserKind kind, const EventBus& events) {
  const auto profile = profile_dir(kind);
  if (!profile) return not_installed(display_name(kind));
  return scan_chromium_profile(display_name(kind), *profile, events);
}

}  // namespace cw::chromium
