#include "scans/inventory/history_figures.h"

#include <algorithm>

#include "base/text.h"
#include "browsers/history.h"
#include "browsers/times.h"
#include "scans/inventory/trackers.h"
#include "sensitivity/classify.h"
#include "url/url.h"

namespace cw::inventory {

namespace {

std::optional<std::int64_t> widen(std::optional<std::int64_t> have, std::optional<std::int64_t> add, bool lower) {
  if (!have) return add;
  if (!add) return have;
  return lower ? std::min(*have, *add) : std::max(*have, *add);
}

// Newest first; an absent time sorts last; ties keep their order.
template <typename T>
void newest_first(std::vector<T>& items, std::optional<std::int64_t> T::*when) {
  std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) {
    if (!(a.*when)) return false;
    if (!(b.*when)) return true;
    return *(a.*when) > *(b.*when);
  });
  if (items.size() > RECENT_MAX) items.resize(RECENT_MAX);
}

// Firefox keeps no search terms of its own beside the search bar's: the
// searches are those of the known engines' result pages it visited. At most
// this many query-carrying addresses are looked at per profile, newest first.
constexpr std::size_t FIREFOX_QUERY_URLS_MAX = 20000;

void read_firefox_result_pages(sqlite3* db, BrowserScan& out) {
  std::size_t terms = 0, looked = 0;
  browsers::read_firefox_query_urls(db, [&](std::string_view address, std::optional<std::int64_t> when) {
    if (++looked > FIREFOX_QUERY_URLS_MAX) return false;
    const auto parsed = url::parse(address);
    if (!parsed) return true;
    std::string term = sensitivity::search_term(sensitivity::strip_www(parsed->hostname), parsed->pathname, parsed->search);
    if (term.empty()) return true;
    if (add_search(out, truncate_utf8(term, browsers::MAX_READ_TITLE_BYTES), when)) ++terms;
    return terms < RECENT_MAX;
  });
}

}  // namespace

bool add_search(BrowserScan& out, std::string&& term, std::optional<std::int64_t> when) {
  auto same = std::find_if(out.recent_searches.begin(), out.recent_searches.end(),
                           [&](const RecentSearch& s) { return s.query == term; });
  if (same != out.recent_searches.end()) {
    same->last_used_unix = widen(same->last_used_unix, when, false);
    return false;
  }
  out.recent_searches.push_back({std::move(term), when});
  return true;
}

void read_history_figures(sqlite3* db, const std::filesystem::path& file, browsers::Engine engine, BrowserScan& out,
                          ProfileTally& tally, browsers::DamageNote& damage) {
  if (const auto span = browsers::read_history_span(db, engine)) {
    out.history_total += span->total;
    out.history_oldest_unix = widen(out.history_oldest_unix, span->oldest_unix, true);
    out.history_newest_unix = widen(out.history_newest_unix, span->newest_unix, false);
  }
  damage.check(db);
  browsers::read_visit_counts(db, engine, [&](std::string_view url, std::int64_t visits) {
    add_to_host(tally.sites, host_view(url), static_cast<std::uint64_t>(std::max<std::int64_t>(visits, 0)));
  });
  damage.check(db);

  // The Chromium family keeps only rows with a stored title and time.
  const browsers::HistoryStore store{engine, file, out.browser, {}};
  const browsers::HistoryRead read{RECENT_MAX, engine == browsers::Engine::Chromium};
  std::size_t visits = 0;
  auto failed = browsers::read_history_rows(db, store, read, [&](browsers::HistoryEntry&& e) {
    out.recent_visits.push_back({std::move(e.url), std::move(e.title), e.unix_time});
    return ++visits < RECENT_MAX;
  });
  if (!failed && !damage.error) damage.error = std::move(failed.error);
  if (engine == browsers::Engine::Chromium) {
    std::size_t searches = 0;
    browsers::read_recent_searches(db, [&](std::string&& term, std::optional<std::int64_t> when) {
      if (searches++ >= RECENT_MAX) return;
      add_search(out, std::move(term), when);
    });
  } else if (engine == browsers::Engine::Firefox) {
    read_firefox_result_pages(db, out);
  }
  damage.check(db);
}

void finish_record(BrowserScan& out, const ProfileTally& tally) {
  out.history_years_span = browsers::years_span(out.history_oldest_unix, out.history_newest_unix);
  out.top_sites = top_sites(tally.sites);
  newest_first(out.recent_visits, &RecentVisit::last_visit_unix);
  newest_first(out.recent_searches, &RecentSearch::last_used_unix);

  out.cookies_unique_domains = tally.cookie_hosts.size();
  out.cookies_third_party_estimate = 0;
  HostCounts trackers;
  for (const auto& [host, count] : tally.cookie_hosts) {
    if (!matching_tracker(host)) continue;
    trackers.emplace(host, count);
    out.cookies_third_party_estimate += count;
  }
  out.top_trackers.clear();
  for (auto& site : top_sites(trackers, TOP_TRACKERS_MAX))
    out.top_trackers.push_back({std::move(site.host), site.visit_count});
}

}  // namespace cw::inventory
