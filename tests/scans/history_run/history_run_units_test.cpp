// Pieces of the history classification run that need no databases: the
// model prompt and the candidate order.
#include "scans/history_run/history_run.h"

#include <gtest/gtest.h>

namespace cw::history_run {
namespace {

Flagged entry(std::string url, std::string host, std::string title = "") {
  Flagged f;
  f.url = std::move(url);
  f.host = std::move(host);
  f.title = std::move(title);
  return f;
}

TEST(HistoryRunPrompt, BuildsSearchAndVisitPrompts) {
  struct Case {
    Flagged f;
    const char* prompt;
  };
  const Case cases[] = {
      {entry("https://www.google.com/search?q=divorce+lawyer%2Bfees&hl=en", "google.com"),
       "User searched Google for: divorce lawyer fees"},
      {entry("https://news.google.com/?q=x+y", "news.google.com"), "User searched Google for: x y"},
      {entry("https://www.google.com/maps?q=clinic", "google.com"), "User visited google.com"},
      {entry("https://www.google.com/search?hl=en", "google.com", "Google"),
       "User visited google.com (page title: Google)"},
      {entry("https://duckduckgo.com/anything?q=a+b%2Bc", "duckduckgo.com"), "User searched DuckDuckGo for: a b+c"},
      {entry("https://www.bing.com/search?q=a%2Bb", "bing.com"), "User searched Bing for: a+b"},
      {entry("https://www.bing.com/images?q=a", "bing.com"), "User visited bing.com"},
      {entry("https://site.example/p", "site.example", "  Title here \n"),
       "User visited site.example (page title: Title here)"},
      {entry("https://site.example/p", "site.example", "\u00a0\u00a0\u3000"), "User visited site.example"},
      {entry("https://site.example/p", "site.example", "\u00a0Title\u2003"),
       "User visited site.example (page title: Title)"},
      {entry("https://site.example/p", "site.example", "https://site.example/p"), "User visited site.example"},
      {entry("https://site.example/p", "site.example", "http"), "User visited site.example"},
      {entry("https://site.example/p", "site.example", "htt"), "User visited site.example (page title: htt)"},
  };
  for (const auto& c : cases) EXPECT_EQ(model_prompt(c.f), c.prompt) << c.f.url;
  // The 20-byte threshold: "User visited " is 13 bytes.
  EXPECT_EQ(model_prompt(entry("https://abcde/x", "abcde")).size(), 18u);
  EXPECT_EQ(model_prompt(entry("https://abcdefg/x", "abcdefg")).size(), 20u);
}

TEST(HistoryRunSort, ScoreThenLatestVisitAbsentOldestStable) {
  auto f = [](std::string id, std::uint8_t score, std::optional<std::int64_t> t) {
    Flagged x;
    x.url = std::move(id);
    x.score = score;
    x.last_visit_unix = t;
    return x;
  };
  std::vector<Flagged> v = {f("a", 5, 10), f("b", 9, std::nullopt), f("c", 9, 1), f("d", 5, std::nullopt),
                            f("e", 5, 10), f("g", 9, 1)};
  sort_candidates(v);
  std::string order;
  for (const auto& x : v) order += x.url;
  EXPECT_EQ(order, "cgbaed");
}

}  // namespace
}  // namespace cw::history_run
