// The catalog's shape: rows, display fields, pattern counts and forms, and the
// lookup tables beside it, so that the data cannot drift unnoticed.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "sensitivity/catalog.h"

namespace cw::sensitivity {
namespace {

struct RowSpec {
  const char* code;
  const char* label;
  const char* emoji;
  int score;
  const char* reason;
  std::size_t patterns;
  std::size_t hosts;
};

const RowSpec ROWS[] = {
    {"ADULT", "Adult content", "\U0001F51E", 10, "Adult content \u2014 anyone with this computer can see this.", 20, 13},
    {"AFFAIRS", "Affairs / hookups", "\U0001F494", 10, "Discreet-relationships site \u2014 high-stakes if seen.", 7, 4},
    {"MENTAL_HEALTH_CRISIS", "Mental health crisis", "\U0001F198", 10,
     "Mental-health crisis content \u2014 deeply private.", 12, 2},
    {"MEDICAL", "Health / medical", "\U0001FA7A", 8, "Medical research \u2014 most personal kind of search.", 15, 9},
    {"THERAPY", "Therapy / mental health", "\U0001F9E0", 9, "Mental health / medication \u2014 deeply private.", 18, 4},
    {"PREGNANCY", "Pregnancy / fertility", "\U0001F930", 9, "Reproductive-health topic \u2014 extremely private.", 11, 2},
    {"DRUGS", "Drugs / substance", "\U0001F48A", 9, "Substance / recovery topic \u2014 sensitive.", 14, 1},
    {"BANKING", "Banking / financial", "\U0001F4B0", 8, "Personal finance / banking \u2014 sensitive.", 15, 15},
    {"TAX", "Tax / IRS", "\U0001F4D1", 8, "Tax / IRS \u2014 financial-sensitivity flag.", 7, 5},
    {"DEBT", "Debt / loans", "\U0001F4B8", 8, "Debt / credit \u2014 financial pressure.", 10, 2},
    {"DATING", "Dating", "\U0001F498", 7, "Dating apps / relationship advice.", 10, 6},
    {"JOB_SEARCH", "Job search", "\U0001F4BC", 7, "Job-hunting \u2014 usually a secret from current employer.", 11, 8},
    {"LEGAL", "Legal trouble", "\u2696\uFE0F", 8, "Legal-help research \u2014 significant life event.", 10, 0},
    {"IMMIGRATION", "Immigration", "\U0001F6C2", 7, "Immigration topic \u2014 life-changing personal matter.", 9, 1},
    {"GAMBLING", "Gambling", "\U0001F3B0", 7, "Gambling \u2014 embarrassment risk.", 9, 6},
    {"SURVEILLANCE", "Surveillance / suspicion", "\U0001F575\uFE0F", 8,
     "Suspicion / surveillance search \u2014 relationship pressure.", 8, 0},
    {"EMBARRASSING", "Embarrassing searches", "\U0001FAE3", 6, "Personal / embarrassing query.", 12, 0},
    {"POLITICS", "Politics / activism", "\U0001F3DB\uFE0F", 6, "Political content \u2014 divisive in some circles.", 6, 1},
    {"RELIGION", "Religion / belief", "\U0001F6D0", 5, "Faith-questioning content \u2014 sensitive in many families.", 7,
     0},
};

bool is_host_pattern(std::string_view p) { return p.find('.') != std::string_view::npos; }

// A lower-case host of two or more labels, optionally followed by a path.
bool looks_like_host(std::string_view p) {
  auto host = p.substr(0, p.find('/'));
  auto path = p.substr(host.size());
  if (host.empty() || host.front() == '.' || host.back() == '.' || host.find("..") != std::string_view::npos)
    return false;
  auto label_char = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'; };
  auto path_char = [&](char c) { return label_char(c) || c == '/' || c == '_'; };
  return host.find('.') != std::string_view::npos && std::all_of(host.begin(), host.end(), label_char) &&
         std::all_of(path.begin(), path.end(), path_char);
}

TEST(Catalog, RowsInOrderWithDisplayFieldsAndPatternCounts) {
  ASSERT_EQ(SENSITIVITY_CATEGORIES.size(), std::size(ROWS));
  std::size_t total = 0, hosts = 0;
  for (std::size_t i = 0; i < std::size(ROWS); ++i) {
    SCOPED_TRACE(ROWS[i].code);
    const auto& row = SENSITIVITY_CATEGORIES[i];
    EXPECT_EQ(CATEGORY_CODES[i], ROWS[i].code);
    EXPECT_EQ(row.label, ROWS[i].label);
    EXPECT_EQ(row.emoji, ROWS[i].emoji);
    EXPECT_EQ(row.score, ROWS[i].score);
    EXPECT_EQ(row.reason, ROWS[i].reason);
    EXPECT_EQ(row.patterns.size(), ROWS[i].patterns);
    EXPECT_EQ(std::count_if(row.patterns.begin(), row.patterns.end(), is_host_pattern), ROWS[i].hosts);
    total += row.patterns.size();
    hosts += std::count_if(row.patterns.begin(), row.patterns.end(), is_host_pattern);
  }
  EXPECT_EQ(total, 211u);
  EXPECT_EQ(hosts, 79u);
}

TEST(Catalog, PatternsAreLowerCaseUniqueAndHostsLookLikeHosts) {
  for (const auto& row : SENSITIVITY_CATEGORIES) {
    std::set<std::string_view> seen;
    for (auto p : row.patterns) {
      SCOPED_TRACE(std::string(p));
      EXPECT_FALSE(p.empty());
      EXPECT_TRUE(seen.insert(p).second) << "duplicate in " << row.label;
      EXPECT_TRUE(std::none_of(p.begin(), p.end(), [](char c) { return c >= 'A' && c <= 'Z'; }));
      EXPECT_TRUE(std::all_of(p.begin(), p.end(), [](char c) { return c >= 0x20 && c < 0x7f; }));
      if (is_host_pattern(p)) {
        EXPECT_TRUE(looks_like_host(p));
        EXPECT_FALSE(p.starts_with("www."));
      }
    }
  }
}

TEST(Catalog, CodesMapToRows) {
  EXPECT_EQ(category_for_code("ADULT"), &SENSITIVITY_CATEGORIES[0]);
  EXPECT_EQ(category_for_code("LEGAL")->label, "Legal trouble");
  EXPECT_EQ(category_for_code("RELIGION"), &SENSITIVITY_CATEGORIES[18]);
  EXPECT_EQ(category_for_code("NONE"), nullptr);
  EXPECT_EQ(category_for_code("adult"), nullptr);
  EXPECT_EQ(category_for_code(""), nullptr);
}

TEST(Catalog, SearchEnginesAndSuffixes) {
  const char* hosts[] = {"google.com",       "bing.com",    "duckduckgo.com", "search.brave.com", "search.yahoo.com",
                         "youtube.com",      "amazon.com",  "reddit.com",     "twitter.com",      "x.com"};
  const char* params[] = {"q", "q", "q", "q", "p", "search_query", "k", "q", "q", "q"};
  ASSERT_EQ(SEARCH_ENGINES.size(), 10u);
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(SEARCH_ENGINES[i].host, hosts[i]);
    EXPECT_EQ(SEARCH_ENGINES[i].param, params[i]);
    EXPECT_EQ(SEARCH_ENGINES[i].any_subdomain, i == 0);
  }
  std::set<std::string_view> suffixes(TWO_LABEL_SUFFIXES.begin(), TWO_LABEL_SUFFIXES.end());
  EXPECT_EQ(suffixes.size(), 28u);
  for (auto s : {"co.uk", "plc.uk", "go.jp", "or.kr", "edu.au", "gov.br", "gob.mx", "co.in", "co.nz", "co.za",
                 "com.sg", "com.hk"})
    EXPECT_TRUE(suffixes.count(s)) << s;
}

}  // namespace
}  // namespace cw::sensitivity
