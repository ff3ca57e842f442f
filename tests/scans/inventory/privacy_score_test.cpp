// The privacy score: deductions, caps, the worked example, and its events.
#include "scans/inventory/privacy_score.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/event_recorder.h"

namespace cw::inventory {
namespace {

using testing::EventRecorder;

BrowserScan with(std::size_t trackers, std::optional<double> span) {
  BrowserScan b = not_installed("X");
  b.top_trackers.resize(trackers);
  b.history_years_span = span;
  return b;
}

TEST(PrivacyScore, WorkedExampleScores27) {
  MultiScan s;
  s.total_history = 12345;
  s.total_cookies = 3000;
  s.total_third_party = 450;
  s.total_passwords = 40;
  s.total_autofill = 0;
  s.browsers = {with(8, 6.2), with(5, 2.0), with(0, std::nullopt)};
  EXPECT_EQ(compute_privacy_score(s), 27);
}

TEST(PrivacyScore, EachDeductionAtItsThresholds) {
  constexpr auto U64 = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    const char* what;
    std::uint64_t history, cookies, third_party, passwords, autofill;
    std::size_t trackers;
    std::optional<double> span;
    int expected;
  } cases[] = {
      {"nothing", 0, 0, 0, 0, 0, 0, std::nullopt, 100},
      {"history 999", 999, 0, 0, 0, 0, 0, std::nullopt, 100},
      {"history 1000", 1000, 0, 0, 0, 0, 0, std::nullopt, 99},
      {"history 40000", 40000, 0, 0, 0, 0, 0, std::nullopt, 60},
      {"history max", U64, 0, 0, 0, 0, 0, std::nullopt, 60},
      {"cookies 199", 0, 199, 0, 0, 0, 0, std::nullopt, 100},
      {"cookies 200", 0, 200, 0, 0, 0, 0, std::nullopt, 99},
      {"cookies max", 0, U64, 0, 0, 0, 0, std::nullopt, 80},
      {"third party 19", 0, 0, 19, 0, 0, 0, std::nullopt, 100},
      {"third party 20", 0, 0, 20, 0, 0, 0, std::nullopt, 99},
      {"third party 400", 0, 0, 400, 0, 0, 0, std::nullopt, 80},
      {"third party max", 0, 0, U64, 0, 0, 0, std::nullopt, 80},
      {"one password", 0, 0, 0, 1, 0, 0, std::nullopt, 94},
      {"one autofill", 0, 0, 0, 0, 1, 0, std::nullopt, 96},
      {"3 trackers", 0, 0, 0, 0, 0, 3, std::nullopt, 97},
      {"20 trackers", 0, 0, 0, 0, 0, 20, std::nullopt, 92},
      {"span 0.9", 0, 0, 0, 0, 0, 0, 0.9, 100},
      {"span 1.0", 0, 0, 0, 0, 0, 0, 1.0, 96},
      {"span 2.9", 0, 0, 0, 0, 0, 0, 2.9, 96},
      {"span 3.0", 0, 0, 0, 0, 0, 0, 3.0, 92},
      {"span 5.0", 0, 0, 0, 0, 0, 0, 5.0, 88},
      {"span 80", 0, 0, 0, 0, 0, 0, 80.0, 88},
      {"span NaN", 0, 0, 0, 0, 0, 0, std::nan(""), 100},
      {"everything maximal", U64, U64, U64, U64, U64, 1000, 1e300, 0},
  };
  for (const auto& c : cases) {
    MultiScan s;
    s.total_history = c.history;
    s.total_cookies = c.cookies;
    s.total_third_party = c.third_party;
    s.total_passwords = c.passwords;
    s.total_autofill = c.autofill;
    s.browsers = {with(c.trackers, c.span)};
    EXPECT_EQ(compute_privacy_score(s), c.expected) << c.what;
  }
}

TEST(PrivacyScore, LargestSpanAcrossBrowsersIgnoringNaN) {
  MultiScan s;
  s.browsers = {with(0, 1.5), with(0, std::nan("")), with(0, 5.5), with(0, std::nullopt)};
  EXPECT_EQ(compute_privacy_score(s), 88);
  s.browsers = {with(4, std::nan("")), with(5, 0.5)};  // trackers summed over records, capped at 8
  EXPECT_EQ(compute_privacy_score(s), 92);
}

TEST(PrivacyScore, EmitsStartedScoreDone) {
  EventBus bus;
  EventRecorder rec(bus);
  MultiScan s;
  s.total_history = 5000;
  EXPECT_EQ(privacy_score(s, bus), 95);
  EXPECT_EQ(rec.lines(), (std::vector<std::string>{
                             R"({"stage":"score","status":"started","label":"Computing privacy score"})",
                             R"({"stage":"score","status":"active","counts":{"privacy_score":95}})",
                             R"({"stage":"score","status":"done"})"}));
}

}  // namespace
}  // namespace cw::inventory
