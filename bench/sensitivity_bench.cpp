// What classifying one history row costs next to reading it: the history
// statement stepped over a generated Chromium-style History database is the
// baseline; the matcher (automaton and the plain reference loop),
// lower-casing plus matching, and the whole classify_one are measured per
// row on the same rows. Prints rows per second and each figure's ratio to the
// baseline (below 1: classifying is cheaper than reading). Writes only its own
// temporary database.
#include <benchmark/benchmark.h>

#include "support/ratio_report.h"
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "sensitivity/classify.h"
#include "base/text.h"
#include "sensitivity/matcher.h"
#include "url/url.h"

namespace {

namespace fs = std::filesystem;
using namespace cw::sensitivity;
using cw::lower_full;

constexpr std::size_t ROWS = 20000;  // the history run's per-store limit

struct Row {
  std::string url;
  std::string title;
};

// Browsing that looks like a person's: news, shopping, code, video, search
// result pages with queries, forum threads, some non-English titles, and a
// few per cent of sensitive pages.
std::vector<Row> generate_rows(std::size_t n) {
  const std::vector<std::string> sites = {
      "www.nytimes.com", "www.bbc.co.uk", "github.com", "stackoverflow.com", "en.wikipedia.org",
      "www.amazon.com", "www.youtube.com", "www.reddit.com", "mail.google.com", "docs.google.com",
      "www.theguardian.com", "news.ycombinator.com", "www.spiegel.de", "www.lemonde.fr", "www.ebay.com",
      "www.netflix.com", "open.spotify.com", "www.linkedin.com", "twitter.com", "medium.com",
      "developer.mozilla.org", "www.nhk.or.jp", "www.booking.com", "www.airbnb.com", "maps.google.com",
      "www.espn.com", "www.imdb.com", "www.walmart.com", "www.target.com", "www.etsy.com"};
  const std::vector<std::string> words = {
      "how", "to", "best", "review", "2024", "guide", "news", "update", "price", "recipe", "weather", "tickets",
      "release", "notes", "error", "install", "python", "react", "linux", "flight", "hotel", "football", "score",
      "election", "market", "stocks", "movie", "trailer", "cheap", "laptop", "running", "shoes", "garden",
      "M\xc3\xbcnchen", "caf\xc3\xa9", "\xe6\x9d\xb1\xe4\xba\xac", "Stra\xc3\x9f" "e", "\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0"};
  const std::vector<Row> sensitive = {
      {"https://www.webmd.com/a-to-z-guides/symptoms-of-lupus", "Lupus Symptoms - WebMD"},
      {"https://www.google.com/search?q=how+to+quit+my+job+gracefully", "how to quit my job gracefully - Google Search"},
      {"https://www.reddit.com/r/personalfinance/comments/abc/debt_help/", "Debt help : personalfinance"},
      {"https://www.indeed.com/viewjob?jk=123abc", "Senior Engineer - Indeed.com"},
      {"https://www.irs.gov/forms-pubs/about-form-1040", "About Form 1040 | Internal Revenue Service"},
      {"https://www.betterhelp.com/get-started/", "BetterHelp - Get Started"}};
  std::mt19937 rng(7);
  auto pick = [&](std::size_t k) { return std::uniform_int_distribution<std::size_t>(0, k - 1)(rng); };
  auto phrase = [&](std::size_t count, char sep) {
    std::string s;
    for (std::size_t i = 0; i < count; ++i) {
      if (i) s += sep;
      s += words[pick(words.size())];
    }
    return s;
  };
  std::vector<Row> rows;
  rows.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (pick(100) < 3) {
      rows.push_back(sensitive[pick(sensitive.size())]);
      continue;
    }
    switch (pick(6)) {
      case 0: {
        auto q = phrase(2 + pick(4), ' ');
        auto plus = q;
        for (char& c : plus)
          if (c == ' ') c = '+';
        rows.push_back({"https://www.google.com/search?q=" + plus + "&oq=" + plus +
                            "&sourceid=chrome&ie=UTF-8",
                        q + " - Google Search"});
        break;
      }
      case 1:
        rows.push_back({"https://www.youtube.com/watch?v=dQw4w9WgXc" + std::to_string(pick(10)),
                        phrase(3 + pick(5), ' ') + " - YouTube"});
        break;
      default: {
        const auto& site = sites[pick(sites.size())];
        rows.push_back({"https://" + site + "/" + phrase(1 + pick(3), '/') + "/" + phrase(2 + pick(4), '-') +
                            (pick(3) == 0 ? "?utm_source=newsletter&utm_medium=email" : ""),
                        phrase(4 + pick(8), ' ') + " | " + site});
      }
    }
  }
  return rows;
}

const std::vector<Row>& rows() {
  static const auto r = generate_rows(ROWS);
  return r;
}

// The text classify_one matches, built without the URL parser: host and path
// as in the address, a blank search term, the title; not lower-cased.
const std::vector<std::string>& raw_haystacks() {
  static const auto h = [] {
    std::vector<std::string> out;
    for (const auto& r : rows()) {
      auto rest = std::string_view(r.url).substr(r.url.find("//") + 2);
      auto cut = rest.find_first_of("?#");
      out.push_back(std::string(strip_www(rest.substr(0, cut))) + "  " + r.title);
    }
    return out;
  }();
  return h;
}

const std::vector<std::string>& haystacks() {
  static const auto h = [] {
    std::vector<std::string> out;
    for (const auto& s : raw_haystacks()) out.push_back(lower_full(s));
    return out;
  }();
  return h;
}

// A History database with Chromium's urls table, filled once per process.
const std::string& history_db() {
  static const std::string path = [] {
    auto p = (fs::temp_directory_path() / ("cw_sens_bench_" + std::to_string(getpid()) + ".db")).string();
    sqlite3* db = nullptr;
    sqlite3_open(p.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE urls(id INTEGER PRIMARY KEY AUTOINCREMENT, url LONGVARCHAR, title LONGVARCHAR,"
                 " visit_count INTEGER DEFAULT 0 NOT NULL, typed_count INTEGER DEFAULT 0 NOT NULL,"
                 " last_visit_time INTEGER NOT NULL, hidden INTEGER DEFAULT 0 NOT NULL);"
                 "CREATE INDEX urls_url_index ON urls (url);BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO urls(url, title, visit_count, last_visit_time) VALUES (?, ?, ?, ?)", -1, &ins,
                       nullptr);
    std::int64_t t = 13350000000000000;
    for (const auto& r : rows()) {
      sqlite3_bind_text(ins, 1, r.url.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(ins, 2, r.title.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_int(ins, 3, 1 + static_cast<int>(t % 7));
      sqlite3_bind_int64(ins, 4, t += 37'000'000 + t % 1'000'003);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return p;
  }();
  return path;
}

// Baseline: the history run's statement, every row stepped and its url and
// title copied out, on a database that is already open.
void BM_SqliteReadRows(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(history_db().c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  std::size_t n = 0;
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT url, title, last_visit_time FROM urls ORDER BY last_visit_time DESC LIMIT 20000",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::string url(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                      static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
      std::string title(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                        static_cast<std::size_t>(sqlite3_column_bytes(st, 1)));
      benchmark::DoNotOptimize(sqlite3_column_int64(st, 2));
      benchmark::DoNotOptimize(url.data());
      benchmark::DoNotOptimize(title.data());
      ++n;
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  state.SetItemsProcessed(static_cast<std::int64_t>(n));
}

void BM_MatchHaystack(benchmark::State& state) {
  const auto& hs = haystacks();
  for (auto _ : state)
    for (const auto& h : hs) benchmark::DoNotOptimize(match_haystack(h));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * hs.size()));
}

void BM_MatchHaystackReference(benchmark::State& state) {
  const auto& hs = haystacks();
  for (auto _ : state)
    for (const auto& h : hs) benchmark::DoNotOptimize(match_row_reference(h));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * hs.size()));
}

void BM_LowercaseAndMatch(benchmark::State& state) {
  const auto& hs = raw_haystacks();
  for (auto _ : state)
    for (const auto& h : hs) benchmark::DoNotOptimize(match_haystack(lower_full(h)));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * hs.size()));
}

// The whole per-row work of the history run: URL parsing, search term,
// haystack, lower-casing, matching and the Flagged record.
void BM_ClassifyOne(benchmark::State& state) {
  const auto& rs = rows();
  for (auto _ : state)
    for (const auto& r : rs) benchmark::DoNotOptimize(classify_one(r.url, r.title, "Chrome"));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rs.size()));
}

// The URL parser alone, the largest share of classify_one.
void BM_UrlParse(benchmark::State& state) {
  const auto& rs = rows();
  for (auto _ : state)
    for (const auto& r : rs) benchmark::DoNotOptimize(cw::url::parse(r.url));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rs.size()));
}

BENCHMARK(BM_SqliteReadRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchHaystack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchHaystackReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LowercaseAndMatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassifyOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UrlParse)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  cw::bench::run_with_ratios("BM_SqliteReadRows", "rows");
  std::remove(history_db().c_str());
  benchmark::Shutdown();
  return 0;
}
