// Store time bases to Unix seconds, and the history span in years.
#include "browsers/times.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace cw::browsers {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

TEST(Times, ChromiumMicrosecondsSince1601) {
  struct Case {
    std::int64_t in;
    std::optional<std::int64_t> out;
  } cases[] = {
      {0, std::nullopt},
      {-5, std::nullopt},
      {1, -11644473599},                       // truncates toward zero
      {11644473600000000, 0},                  // the Unix epoch
      {11644473600000000 + 1700000000000000, 1700000000},
      {13441774910980580, 1797301310},         // as written by a real profile
      {kMax, (kMax - 11644473600000000) / 1000000},
  };
  for (const auto& c : cases) EXPECT_EQ(chromium_time_to_unix(c.in), c.out) << c.in;
}

TEST(Times, SafariFloatSecondsSince2001Saturate) {
  struct Case {
    double in;
    std::optional<std::int64_t> out;
  } cases[] = {
      {0.0, std::nullopt},
      {-1.5, std::nullopt},
      {std::nan(""), std::nullopt},
      {0.5, 978307200},
      {700000000.9, 1678307200},
      {1e300, kMax},                           // beyond 64 bits
      {std::numeric_limits<double>::infinity(), kMax},
      {9.2233720368547e18, kMax},              // just below 2^63, plus the offset
  };
  for (const auto& c : cases) EXPECT_EQ(safari_time_to_unix(c.in), c.out) << c.in;
}

TEST(Times, FirefoxMicrosecondsSince1970) {
  EXPECT_EQ(firefox_time_to_unix(0), std::nullopt);
  EXPECT_EQ(firefox_time_to_unix(-1000000), std::nullopt);
  EXPECT_EQ(firefox_time_to_unix(999999), 0);
  EXPECT_EQ(firefox_time_to_unix(1700000000123456), 1700000000);
}

TEST(Times, YearsSpanHasOneDecimalRoundedHalfAway) {
  EXPECT_EQ(years_span(std::nullopt, 5), std::nullopt);
  EXPECT_EQ(years_span(5, std::nullopt), std::nullopt);
  EXPECT_EQ(years_span(1700000000, 1700000000), 0.0);
  EXPECT_DOUBLE_EQ(*years_span(0, 3153600), 0.1);           // 36.5 days
  EXPECT_DOUBLE_EQ(*years_span(0, 1577879), 0.0);
  EXPECT_DOUBLE_EQ(*years_span(0, static_cast<std::int64_t>(6.2 * 3.15576e7)), 6.2);
  EXPECT_DOUBLE_EQ(*years_span(100, 0), -0.0);
  // Extreme ends never overflow.
  EXPECT_GT(*years_span(-11644473599, kMax), 2.9e11);
}

}  // namespace
}  // namespace cw::browsers
