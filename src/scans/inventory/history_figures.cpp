#include "scans/inventory/history_figures.h"

#include <algorithm>

#include "browsers/history.h"
#include "browsers/times.h"

namespace cw::inventory {

void read_history_figures(sqlite3* db, browsers::Engine engine, BrowserScan& out, browsers::DamageNote& damage) {
  if (const auto span = browsers::read_history_span(db, engine)) {
    out.history_total = span->total;
    out.history_oldest_unix = span->oldest_unix;
    out.history_newest_unix = span->newest_unix;
    out.history_years_span = browsers::years_span(out.history_oldest_unix, out.history_newest_unix);
  }
  damage.check(db);
  HostCounts hosts;
  browsers::read_visit_counts(db, engine, [&](std::string_view url, std::int64_t visits) {
    add_to_host(hosts, host_view(url), static_cast<std::uint64_t>(std::max<std::int64_t>(visits, 0)));
  });
  damage.check(db);
  out.top_sites = top_sites(hosts);

  // The Chromium family keeps only rows with a stored title and time.
  const browsers::HistoryStore store{engine, {}, out.browser, {}};
  const browsers::HistoryRead read{RECENT_MAX, engine == browsers::Engine::Chromium};
  browsers::read_history_rows(db, store, read, [&](browsers::HistoryEntry&& e) {
    out.recent_visits.push_back({std::move(e.url), std::move(e.title), e.unix_time});
    return out.recent_visits.size() < RECENT_MAX;
  });
  damage.check(db);
  if (engine == browsers::Engine::Chromium)
    browsers::read_recent_searches(db, [&](std::string&& term, std::optional<std::int64_t> when) {
      if (out.recent_searches.size() < RECENT_MAX) out.recent_searches.push_back({std::move(term), when});
    });
  damage.check(db);
}

}  // namespace cw::inventory
