// The "Browsers" section of the terminal report: one line per browser, the
// totals, the top sites, trackers and searches over all browsers, any
// warnings, and the privacy score. Reads only the JSON records it is given.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "cli/report.h"

#include "base/text.h"

namespace cw::cli {

namespace {

std::uint64_t u64_of(const Json& v) {
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  if (v.is_number_integer() && v.get<std::int64_t>() > 0) return static_cast<std::uint64_t>(v.get<std::int64_t>());
  return 0;
}

// Text from the browsers' files, safe for a terminal.
std::string text_of(const Json& v) { return safe_text(v); }

const Json& member(const Json& object, const char* key) {
  static const Json kNull;
  if (!object.is_object()) return kNull;
  auto it = object.find(key);
  return it == object.end() ? kNull : *it;
}

std::string date_of(const Json& unix_seconds) {
  return unix_seconds.is_number_integer() ? utc_date(unix_seconds.get<std::int64_t>()) : "-";
}

// "1 visit", "12,345 visits".
std::string counted(std::uint64_t n, std::string_view one, std::string_view many) {
  return grouped(n) + " " + std::string(n == 1 ? one : many);
}

std::string padded(std::string s, std::size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

std::string right(const std::string& s, std::size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// Sums `count_key` per `host` over the lists `list_key` of installed
// browsers; largest first, ties in first-seen order.
std::vector<std::pair<std::string, std::uint64_t>> aggregate(const Json& browsers, const char* list_key,
                                                             const char* count_key) {
  std::vector<std::pair<std::string, std::uint64_t>> out;
  std::map<std::string, std::size_t> index;
  for (const Json& b : browsers) {
    if (!member(b, "installed").is_boolean() || !member(b, "installed").get<bool>()) continue;
    const Json& list = member(b, list_key);
    if (!list.is_array()) continue;
    for (const Json& item : list) {
      const std::string host = text_of(member(item, "host"));
      auto [it, fresh] = index.emplace(host, out.size());
      if (fresh) out.emplace_back(host, 0);
      out[it->second].second += u64_of(member(item, count_key));
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  return out;
}

void print_ranked(std::ostream& out, const std::string& title, const std::vector<std::pair<std::string, std::uint64_t>>& rows,
                  std::size_t limit, std::string_view one, std::string_view many) {
  if (rows.empty()) return;
  out << "\n  " << title << "\n";
  const std::size_t n = std::min(limit, rows.size());
  std::size_t width = 0;
  for (std::size_t i = 0; i < n; ++i) width = std::max(width, rows[i].first.size());
  for (std::size_t i = 0; i < n; ++i) {
    out << "    " << right(std::to_string(i + 1), 2) << ". " << padded(rows[i].first, width) << "  " << counted(rows[i].second, one, many) << "\n";
  }
}

const char* score_band(std::uint64_t score) {
  if (score < 30) return "critical exposure";
  if (score < 50) return "poor";
  if (score < 70) return "weak";
  if (score < 85) return "OK";
  return "strong";
}

// One browser's kept stores: entries per store over its profiles, in the
// order the stores were first met.
std::vector<std::pair<std::string, std::uint64_t>> kept_per_store(const Json& browser) {
  std::vector<std::pair<std::string, std::uint64_t>> out;
  const Json& traces = member(browser, "traces");
  if (!traces.is_array()) return out;
  for (const Json& t : traces) {
    const std::string store = text_of(member(t, "store"));
    auto it = std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.first == store; });
    if (it == out.end()) it = out.insert(out.end(), {store, 0});
    it->second += u64_of(member(t, "entries"));
  }
  return out;
}

std::uint64_t kept_total(const Json& browsers) {
  std::uint64_t n = 0;
  for (const Json& b : browsers)
    for (const auto& [store, count] : kept_per_store(b)) n += count;
  return n;
}

// "Kept after you clear history": per browser, each store's count. The
// samples stay out of the terminal (the page shows them on request).
void print_kept(std::ostream& out, const Json& browsers) {
  bool any = false;
  for (const Json& b : browsers) {
    const auto stores = kept_per_store(b);
    if (stores.empty()) continue;
    if (!any) out << "\n  Kept after you clear history\n";
    any = true;
    out << "    " << text_of(member(b, "browser")) << ": ";
    for (std::size_t i = 0; i < stores.size(); ++i)
      out << (i ? ", " : "") << stores[i].first << " " << grouped(stores[i].second);
    out << "\n";
  }
}

}  // namespace

void print_browsers(std::ostream& out, const Json& multi_scan, const Json& score) {
  print_heading(out, "Browsers");
  const Json& browsers = member(multi_scan, "browsers");
  if (!browsers.is_array()) {
    print_scalars(out, multi_scan);
  } else {
    std::size_t name_width = 7;
    for (const Json& b : browsers) name_width = std::max(name_width, text_of(member(b, "browser")).size());
    out << "  " << padded("Browser", name_width) << "  " << right("History", 9) << "  " << right("Cookies", 9) << "  "
        << right("Trackers", 9) << "  " << right("Logins", 7) << "  " << right("Forms", 7) << "  Since\n";
    for (const Json& b : browsers) {
      out << "  " << padded(text_of(member(b, "browser")), name_width) << "  ";
      if (!member(b, "installed").is_boolean() || !member(b, "installed").get<bool>()) {
        out << "not installed\n";
        continue;
      }
      out << right(grouped(u64_of(member(b, "history_total"))), 9) << "  "
          << right(grouped(u64_of(member(b, "cookies_total"))), 9) << "  "
          << right(grouped(u64_of(member(b, "cookies_third_party_estimate"))), 9) << "  "
          << right(grouped(u64_of(member(b, "passwords_count"))), 7) << "  "
          << right(grouped(u64_of(member(b, "autofill_entries"))), 7) << "  ";
      const Json& oldest = member(b, "history_oldest_unix");
      const Json& span = member(b, "history_years_span");
      if (oldest.is_number_integer()) {
        out << date_of(oldest);
        if (span.is_number()) {
          char years[32];
          std::snprintf(years, sizeof years, " (%.1f years)", span.get<double>());
          out << years;
        }
      } else {
        out << "-";
      }
      out << "\n";
      const std::string path = text_of(member(b, "profile_path"));
      if (!path.empty()) out << "  " << std::string(name_width, ' ') << "  " << path << "\n";
      const Json& warnings = member(b, "warnings");
      if (warnings.is_array())
        for (const Json& w : warnings) out << "  " << std::string(name_width, ' ') << "  warning: " << text_of(w) << "\n";
    }

    const std::uint64_t installed = u64_of(member(multi_scan, "installed_count"));
    out << "\n  " << installed << " of " << browsers.size() << " browsers installed: "
        << counted(u64_of(member(multi_scan, "total_history")), "history entry", "history entries") << ", "
        << counted(u64_of(member(multi_scan, "total_cookies")), "cookie", "cookies") << " ("
        << grouped(u64_of(member(multi_scan, "total_third_party"))) << " from trackers), "
        << counted(u64_of(member(multi_scan, "total_passwords")), "saved login", "saved logins") << ", "
        << counted(u64_of(member(multi_scan, "total_autofill")), "form entry", "form entries") << ", "
        << counted(kept_total(browsers), "entry", "entries") << " kept after you clear history\n";
    print_kept(out, browsers);

    print_ranked(out, "Top sites", aggregate(browsers, "top_sites", "visit_count"), 10, "visit", "visits");
    print_ranked(out, "Trackers holding cookies", aggregate(browsers, "top_trackers", "cookie_count"), 8, "cookie",
                 "cookies");

    std::vector<std::pair<std::int64_t, std::string>> searches;
    for (const Json& b : browsers) {
      const Json& list = member(b, "recent_searches");
      if (!list.is_array()) continue;
      for (const Json& s : list) {
        const Json& when = member(s, "last_used_unix");
        searches.emplace_back(when.is_number_integer() ? when.get<std::int64_t>() : 0, text_of(member(s, "query")));
      }
    }
    std::stable_sort(searches.begin(), searches.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    if (!searches.empty()) {
      out << "\n  Recent searches\n";
      for (std::size_t i = 0; i < std::min<std::size_t>(8, searches.size()); ++i)
        out << "    \xE2\x80\x9C" << searches[i].second << "\xE2\x80\x9D  " << date_of(Json(searches[i].first)) << "\n";
    }
  }
  if (score.is_number_unsigned() || score.is_number_integer()) {
    const std::uint64_t s = u64_of(score);
    out << "\n  Privacy score: " << s << " / 100 (" << score_band(s) << ")\n";
  }
}

}  // namespace cw::cli
