// classify_one on history entries (scheme rejection, search terms, blanked
// titles, host clean-up), the Flagged record's JSON form, and
// registrable_domain.
#include <gtest/gtest.h>

#include <string>

#include "sensitivity/classify.h"

namespace cw::sensitivity {
namespace {

struct Entry {
  const char* url;
  const char* title;
  const char* label;  // nullptr: not flagged
  const char* host;   // checked when flagged
};

TEST(ClassifyOne, EntriesTable) {
  const Entry cases[] = {
      // non-web schemes are rejected on the raw text, case-sensitively
      {"chrome://weed/", "", nullptr, ""},
      {"about:weed", "weed", nullptr, ""},
      {"file:///Users/me/weed.txt", "", nullptr, ""},
      {"javascript:alert('weed')", "", nullptr, ""},
      {"data:text/plain,weed", "", nullptr, ""},
      {"blob:https://example.com/weed", "", nullptr, ""},
      {"view-source:https://weed.example/", "", nullptr, ""},
      {"CHROME://weed", "", "Drugs / substance", "weed"},
      {"ABOUT:weed", "", "Drugs / substance", ""},
      // unparsable
      {"weed", "weed", nullptr, ""},
      {"https://exa mple.com/weed", "weed", nullptr, ""},
      // search terms of result pages
      {"https://www.google.com/search?q=how+to+quit+my+job", "", "Job search", "google.com"},
      {"https://www.google.com/search?q=%57EED", "", "Drugs / substance", "google.com"},
      {"https://google.com/?q=poker", "", "Gambling", "google.com"},
      {"https://news.google.com/search/x?q=poker", "", "Gambling", "news.google.com"},
      {"https://www.google.com/maps?q=poker", "", nullptr, ""},
      {"https://www.google.com/search?q=www.poker.com", "", nullptr, ""},
      {"https://www.google.com/search?q=+%20HTTPS://poker.com", "", nullptr, ""},
      {"https://www.google.com/search?q=//poker", "", nullptr, ""},
      {"https://www.google.com/search?q=garden&q=poker", "", nullptr, ""},
      {"https://www.google.com/search?qq=poker", "", nullptr, ""},
      {"https://www.bing.com/search?q=bankruptcy", "", "Debt / loans", "bing.com"},
      {"https://www.bing.com/searchx?q=bankruptcy", "", nullptr, ""},
      {"https://duckduckgo.com/?q=poker", "", "Gambling", "duckduckgo.com"},
      {"https://duckduckgo.com/html/?q=poker", "", "Gambling", "duckduckgo.com"},
      {"https://duckduckgo.com/lite?q=poker", "", nullptr, ""},
      {"https://html.duckduckgo.com/html/?q=poker", "", nullptr, ""},
      {"https://search.brave.com/search?q=poker", "", "Gambling", "search.brave.com"},
      {"https://search.yahoo.com/search;_ylt=a?p=green+card", "", "Immigration", "search.yahoo.com"},
      {"https://search.yahoo.com/search?q=green+card", "", nullptr, ""},
      {"https://www.youtube.com/results?search_query=poker", "", "Gambling", "youtube.com"},
      {"https://m.youtube.com/results?search_query=poker", "", nullptr, ""},
      {"https://www.youtube.com/results/?search_query=poker", "", nullptr, ""},
      {"https://www.amazon.com/s?k=pregnancy+test", "", "Pregnancy / fertility", "amazon.com"},
      {"https://www.amazon.co.uk/s?k=pregnancy+test", "", nullptr, ""},
      {"https://www.reddit.com/search/?q=poker", "", "Gambling", "reddit.com"},
      {"https://twitter.com/search?q=poker", "", "Gambling", "twitter.com"},
      {"https://x.com/search?q=poker", "", "Gambling", "x.com"},
      {"https://box.com/search?q=poker", "", nullptr, ""},
      // titles: blank, equal to the URL, or an address are not matched
      {"https://example.com/?x=poker", "https://example.com/?x=poker", nullptr, ""},
      {"https://example.com/", "https://poker.example/", nullptr, ""},
      {"https://example.com/", "http://poker", nullptr, ""},
      {"https://example.com/", "HTTPS://poker", "Gambling", "example.com"},
      {"https://example.com/", "Texas Hold'em POKER night", "Gambling", "example.com"},
      {"https://example.com/", "Caf\xc3\xa9 \xe2\x80\x94 XANAX", "Therapy / mental health", "example.com"},
      {"https://example.com/", "What does it mean", "Health / medical", "example.com"},
      {"https://example.com/", " \t ", nullptr, ""},
      // host, path and case
      {"https://www.www.poker.com/", "", "Gambling", "poker.com"},
      {"https://WWW.Example.COM/POKER", "", "Gambling", "example.com"},
      {"https://www.reddit.com/r/gambling/comments/1", "", "Gambling", "reddit.com"},
      {"mailto:me@poker.example", "", "Gambling", ""},
      {"https://www.linkedin.com/jobs/view/123", "", "Job search", "linkedin.com"},
      {"https://secure.bankofamerica.com/login/sign-in/signOnV2Screen.go", "", "Banking / financial",
       "secure.bankofamerica.com"},
      {"https://www.chase.com/personal/checking", "", "Banking / financial", "chase.com"},
      {"https://www.ashleymadison.com/", "", "Adult content", "ashleymadison.com"},
      {"https://example.com/gardening", "Gardening tips", nullptr, ""},
      // host patterns match whole host labels
      {"https://mistake.com/", "", nullptr, ""},
      {"https://stake.com/", "", "Gambling", "stake.com"},
      {"https://www.stake.com/casino", "", "Gambling", "stake.com"},
      {"https://publiciti.com/", "", nullptr, ""},
      {"https://rematch.com/", "", nullptr, ""},
      {"https://match.com/", "", "Dating", "match.com"},
      {"https://notbumble.com/", "", nullptr, ""},
      {"https://bumble.com/app", "", "Dating", "bumble.com"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.url) + " | " + c.title);
    auto f = classify_one(c.url, c.title, "Chrome");
    if (!c.label) {
      EXPECT_FALSE(f.has_value()) << f->category;
      continue;
    }
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->category, c.label);
    EXPECT_EQ(f->host, c.host);
    EXPECT_EQ(f->url, c.url);
    EXPECT_EQ(f->title, c.title);
    EXPECT_EQ(f->browser, "Chrome");
  }
}

TEST(ClassifyOne, FlaggedRecordAndJsonOrder) {
  auto f = classify_one("https://www.example.com/r/gambling", "https://www.example.com/r/gambling", "Safari");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->emoji, "\U0001F3B0");
  EXPECT_EQ(f->score, 7);
  EXPECT_EQ(f->reason, "Gambling \u2014 embarrassment risk.");
  EXPECT_FALSE(f->last_visit_unix.has_value());
  EXPECT_EQ(dump_json(to_json(*f)),
            "{\"url\":\"https://www.example.com/r/gambling\",\"title\":\"https://www.example.com/r/gambling\","
            "\"host\":\"example.com\",\"last_visit_unix\":null,\"browser\":\"Safari\",\"category\":\"Gambling\","
            "\"emoji\":\"\U0001F3B0\",\"score\":7,\"reason\":\"Gambling \u2014 embarrassment risk.\"}");
  f->last_visit_unix = 1700000000;
  EXPECT_EQ(to_json(*f)["last_visit_unix"], 1700000000);
  // invalid UTF-8 read from a store is replaced on output, not thrown on
  auto bad = classify_one("https://example.com/poker", "\xff\xfe", "Chrome");
  ASSERT_TRUE(bad);
  EXPECT_NE(dump_json(to_json(*bad)).find("\xef\xbf\xbd"), std::string::npos);
}

TEST(RegistrableDomain, Table) {
  const std::pair<const char*, const char*> cases[] = {
      {"www.www.shop.example.co.uk", "example.co.uk"},
      {"a.b.example.foo.bar", "foo.bar"},
      {"x.y.gov.uk", "y.gov.uk"},
      {"news.example.co.jp", "example.co.jp"},
      {"www.example.com", "example.com"},
      {"example.com", "example.com"},
      {"co.uk", "co.uk"},
      {"www.co.uk", "co.uk"},
      {"localhost", "localhost"},
      {"", ""},
      {"www.", ""},
      {".co.uk", ".co.uk"},
      {"example.", "example."},
      {"a..b", ".b"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(registrable_domain(in), want) << in;
}

}  // namespace
}  // namespace cw::sensitivity
