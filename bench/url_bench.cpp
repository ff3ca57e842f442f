// What parsing a history URL costs: a naive split of each URL into host,
// path and query (three finds and three string copies, no conformance at all)
// is the baseline; the conforming parser, relative resolution against a base
// and the query's name/value pairs are measured per URL on the same 140,000
// generated history URLs (the most a scan reads). Prints URLs per second and
// each figure's cost ratio to the baseline.
#include <benchmark/benchmark.h>

#include "support/ratio_report.h"

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "url/url.h"

namespace {

constexpr std::size_t URLS = 140000;  // 20000 history rows from each of seven stores

// History-like URLs: mostly https pages with paths, queries and fragments,
// search result pages, some escapes and non-ASCII paths, a few
// internationalised hosts, addresses, ports and local or internal pages.
const std::vector<std::string>& urls() {
  static const std::vector<std::string> list = [] {
    const std::vector<std::string> hosts = {
        "www.nytimes.com", "www.bbc.co.uk", "github.com", "stackoverflow.com", "en.wikipedia.org",
        "www.amazon.com", "www.youtube.com", "www.reddit.com", "mail.google.com", "docs.google.com",
        "news.ycombinator.com", "www.spiegel.de", "developer.mozilla.org", "www.booking.com", "WWW.Example.COM"};
    const std::vector<std::string> words = {"how", "to", "best", "review", "2024", "guide", "news", "price",
                                            "recipe", "install", "python", "M%C3%BCnchen", "caf\xc3\xa9",
                                            "\xe6\x9d\xb1\xe4\xba\xac", "a b", "item_12345", "index.html"};
    const std::vector<std::string> odd = {
        "https://b\xc3\xbc" "cher.de/katalog", "https://xn--53h.example/", "http://192.168.1.1/admin",
        "http://localhost:3000/dashboard?tab=2", "file:///Users/me/Documents/report.pdf",
        "chrome://settings/privacy", "about:blank", "https://[2001:db8::1]:8443/status",
        "https://example.com/a/./b/../c", "data:text/html,<p>hi</p>"};
    std::mt19937 rng(11);
    auto pick = [&](std::size_t k) { return std::uniform_int_distribution<std::size_t>(0, k - 1)(rng); };
    std::vector<std::string> out;
    out.reserve(URLS);
    for (std::size_t i = 0; i < URLS; ++i) {
      if (pick(100) < 3) {
        out.push_back(odd[pick(odd.size())]);
        continue;
      }
      std::string u = "https://" + hosts[pick(hosts.size())];
      const std::size_t depth = 1 + pick(4);
      for (std::size_t d = 0; d < depth; ++d) u += "/" + words[pick(words.size())];
      if (pick(3) == 0) u += "?q=" + words[pick(words.size())] + "+" + words[pick(words.size())] + "&hl=en";
      if (pick(8) == 0) u += "#section-" + std::to_string(pick(20));
      out.push_back(std::move(u));
    }
    return out;
  }();
  return list;
}

// Baseline: host, path and query cut out with finds and copied.
void BM_NaiveSplit(benchmark::State& state) {
  const auto& list = urls();
  for (auto _ : state) {
    for (const std::string& u : list) {
      const std::size_t start = u.find("://");
      const std::size_t host_at = start == std::string::npos ? 0 : start + 3;
      const std::size_t path_at = std::min(u.find('/', host_at), u.size());
      const std::size_t query_at = std::min(u.find('?', path_at), u.size());
      std::string host = u.substr(host_at, path_at - host_at);
      std::string path = u.substr(path_at, query_at - path_at);
      std::string query = u.substr(query_at);
      benchmark::DoNotOptimize(host.data());
      benchmark::DoNotOptimize(path.data());
      benchmark::DoNotOptimize(query.data());
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}

void BM_Parse(benchmark::State& state) {
  const auto& list = urls();
  for (auto _ : state)
    for (const std::string& u : list) benchmark::DoNotOptimize(cw::url::parse(u));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}

// Each URL's path and query taken relative to a fixed base.
void BM_ParseRelative(benchmark::State& state) {
  const auto& list = urls();
  const auto base = cw::url::parse("https://www.example.com/dir/page.html?x=1");
  std::vector<std::string> relative;
  relative.reserve(list.size());
  for (const std::string& u : list) {
    const std::size_t start = u.find("://");
    const std::size_t path_at = start == std::string::npos ? u.size() : u.find('/', start + 3);
    relative.push_back(path_at >= u.size() ? std::string() : u.substr(path_at + 1));
  }
  for (auto _ : state)
    for (const std::string& r : relative) benchmark::DoNotOptimize(cw::url::parse(r, &*base));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * relative.size()));
}

// Parsing plus the name/value pairs of the query, as the history run does
// for search pages.
void BM_ParseWithQueryPairs(benchmark::State& state) {
  const auto& list = urls();
  for (auto _ : state) {
    for (const std::string& u : list) {
      auto url = cw::url::parse(u);
      if (url && url->search.size() > 1)
        benchmark::DoNotOptimize(cw::url::parse_urlencoded(std::string_view(url->search).substr(1)));
      benchmark::DoNotOptimize(url);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}

BENCHMARK(BM_NaiveSplit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseRelative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseWithQueryPairs)->Unit(benchmark::kMillisecond);


}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  cw::bench::run_with_ratios("BM_NaiveSplit", "URLs");
  benchmark::Shutdown();
  return 0;
}
