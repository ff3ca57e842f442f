#include "chromium/safari_firefox.h"

#include <algorithm>

#include "base/platform.h"
#include "chromium/catalog.h"
#include "chromium/snapshot.h"
#include "chromium/store_read.h"
#include "chromium/times.h"

namespace cw::chromium {

namespace {

namespace fs = std::filesystem;

// How one browser's history store is laid out.
struct HistoryStore {
  std::string_view span_sql, sites_sql, recent_sql;
  // Reads a time column of the current row as Unix seconds.
  std::optional<std::int64_t> (*time_at)(const Statement& s, int col);
};

std::optional<std::int64_t> safari_time_at(const Statement& s, int col) {
  const auto v = s.real(col);
  return v ? safari_time_to_unix(*v) : std::nullopt;
}

std::optional<std::int64_t> firefox_time_at(const Statement& s, int col) {
  const auto v = s.int64(col);
  return v ? firefox_time_to_unix(*v) : std::nullopt;
}

constexpr HistoryStore SAFARI_STORE{SQL_SAFARI_SPAN, SQL_SAFARI_SITES, SQL_SAFARI_RECENT, safari_time_at};
constexpr HistoryStore FIREFOX_STORE{SQL_FIREFOX_SPAN, SQL_FIREFOX_SITES, SQL_FIREFOX_RECENT, firefox_time_at};

// Reads a history store through a snapshot; a failed copy or open leaves the
// figures at zero without a warning.
void read_history(const fs::path& file, const HistoryStore& store, BrowserScan& out) {
  Snapshot snap(file);
  if (!snap.ok()) return;
  sqlite3* db = snap.db();
  {
    Statement s(db, store.span_sql);
    if (s.step()) {
      const std::int64_t count = s.int64(0).value_or(0);
      out.history_total = count >= 1 ? static_cast<std::uint64_t>(count) : 0;
      out.history_oldest_unix = store.time_at(s, 1);
      out.history_newest_unix = store.time_at(s, 2);
      out.history_years_span = years_span(out.history_oldest_unix, out.history_newest_unix);
    }
  }
  {
    Statement s(db, store.sites_sql);
    HostCounts hosts;
    while (s.step()) {
      const auto url = s.text_view(0);
      if (!url) continue;
      const std::int64_t visits = s.int64(1).value_or(0);
      add_to_host(hosts, host_view(*url), static_cast<std::uint64_t>(std::max<std::int64_t>(visits, 0)));
    }
    out.top_sites = top_sites(hosts);
  }
  {
    Statement s(db, store.recent_sql);
    while (out.recent_visits.size() < RECENT_MAX && s.step()) {
      auto url = s.text(0);
      if (!url) continue;
      out.recent_visits.push_back({std::move(*url), s.text(1).value_or(""), store.time_at(s, 2)});
    }
  }
}

}  // namespace

BrowserScan scan_safari(const EventBus& events) {
  BrowserScan out = not_installed(SAFARI_NAME);
  const auto file = platform::location(platform::Loc::SafariHistory);
  if (!file || !file_exists(*file)) return out;
  out.installed = true;
  out.profile_path = utf8_path(file->parent_path());
  emit_progress(events, active_resource(stage::BROWSERS, std::string(SAFARI_NAME), "History database"));
  read_history(*file, SAFARI_STORE, out);
  return out;
}

std::optional<fs::path> choose_firefox_profile(const fs::path& profiles) {
  std::error_code ec;
  fs::directory_iterator it(profiles, ec);
  if (ec) return std::nullopt;
  std::optional<fs::path> best;
  std::uintmax_t best_size = 0;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path places = it->path() / "places.sqlite";
    std::error_code sec;
    if (!fs::is_regular_file(fs::status(places, sec))) continue;
    const std::uintmax_t size = fs::file_size(places, sec);
    if (sec) continue;
    if (!best || size > best_size) {
      best = it->path();
      best_size = size;
    }
  }
  return best;
}

BrowserScan scan_firefox(const EventBus& events) {
  BrowserScan out = not_installed(FIREFOX_NAME);
  const auto profiles = platform::location(platform::Loc::FirefoxProfiles);
  if (!profiles) return out;
  const auto profile = choose_firefox_profile(*profiles);
  if (!profile) return out;
  out.installed = true;
  out.profile_path = utf8_path(*profile);
  emit_progress(events, active_resource(stage::BROWSERS, std::string(FIREFOX_NAME), std::string(LABEL_FIREFOX_HISTORY)));
  read_history(*profile / "places.sqlite", FIREFOX_STORE, out);
  return out;
}

}  // namespace cw::chromium
