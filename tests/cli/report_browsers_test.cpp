// The "Browsers" section of the terminal report.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/report.h"

namespace cw::cli {
namespace {

// Installed browsers get fixed figures (12,345 history entries, 3,000 cookies of which 450 are
// third-party, 40 logins) and a profile path under /home/me; a browser that is not installed gets
// zeros and nulls in those fields.
Json browser(const std::string& name, bool installed) {
  return Json{{"browser", name},
              {"installed", installed},
              {"profile_path", installed ? Json("/home/me/" + name) : Json(nullptr)},
              {"history_total", installed ? 12345 : 0},
              {"history_oldest_unix", installed ? Json(1500000000) : Json(nullptr)},
              {"history_newest_unix", installed ? Json(1700000000) : Json(nullptr)},
              {"history_years_span", installed ? Json(6.3) : Json(nullptr)},
              {"top_sites", Json::array()},
              {"recent_visits", Json::array()},
              {"recent_searches", Json::array()},
              {"cookies_total", installed ? 3000 : 0},
              {"cookies_unique_domains", 0},
              {"cookies_third_party_estimate", installed ? 450 : 0},
              {"top_trackers", Json::array()},
              {"passwords_count", installed ? 40 : 0},
              {"autofill_entries", 0},
              {"warnings", Json::array()}};
}

TEST(ReportBrowsers, ShowsBrowsersTotalsListsAndScore) {
  Json chrome = browser("Chrome", true);
  Json brave = browser("Brave", true);
  // news.test is listed by both browsers, with 2 visits in Chrome and 9 in Brave; the expected "
  // 1. news.test    11 visits" shows that top sites are summed by host across browsers and then
  // ranked, so 9+2=11 comes ahead of example.com's 7.
  chrome["top_sites"] = Json::parse(R"([{"host":"example.com","visit_count":7},{"host":"news.test","visit_count":2}])");
  brave["top_sites"] = Json::parse(R"([{"host":"news.test","visit_count":9}])");
  chrome["top_trackers"] = Json::parse(R"([{"host":"doubleclick.net","cookie_count":30}])");
  chrome["recent_searches"] = Json::parse(R"([{"query":"flu \u001b[2Jsymptoms","last_used_unix":1700000000}])");
  chrome["warnings"] = Json::parse(R"(["open History: file is not a database"])");
  // Edge sits between two installed browsers, so the summary reads "2 of 3 browsers installed",
  // taking installed_count 2 against the list's three entries.
  const Json scan{{"browsers", {chrome, browser("Microsoft Edge", false), brave}},
                  {"total_history", 24690},
                  {"total_cookies", 6000},
                  {"total_third_party", 900},
                  {"total_passwords", 80},
                  {"total_autofill", 0},
                  {"installed_count", 2}};
  std::ostringstream out;
  // The score 27 is expected to print as "27 / 100 (critical exposure)". The oldest visit,
  // 1500000000, is expected to print as 2017-07-14 beside the given 6.3-year span.
  print_browsers(out, scan, Json(27));
  const std::string text = out.str();
  for (const char* expected :
       {"Browsers\n========", "Chrome", "12,345", "2017-07-14 (6.3 years)", "/home/me/Chrome",
        "Microsoft Edge  not installed", "warning: open History: file is not a database",
        "2 of 3 browsers installed: 24,690 history entries, 6,000 cookies (900 from trackers), 80 saved logins",
        " 1. news.test    11 visits", " 2. example.com  7 visits", "doubleclick.net  30 cookies",
        "Privacy score: 27 / 100 (critical exposure)"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  // Terminal escape sequences from a browser's files are not passed through.
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  EXPECT_NE(text.find("flu  [2Jsymptoms"), std::string::npos);
}

// Each browser's kept stores are counted per store over its profiles, the
// summary line counts them all, and no sample reaches the terminal.
TEST(ReportBrowsers, KeptAfterClearingHistoryIsCountedPerStore) {
  Json chrome = browser("Chrome", true);
  Json firefox = browser("Firefox", true);
  // Chrome has "Site icons" in two profiles (120 in Default, 3 in Profile 1), and the report
  // merges them into "Site icons 123". Adding 4 tabs and Firefox's 1 download gives the summary
  // total 120+3+4+1 = 128.
  chrome["traces"] = Json::parse(R"([
    {"store":"Site icons","profile":"Default","file":"/p/Default/Favicons","entries":120,"newest_unix":null,
     "samples":[{"text":"https://clinic.test/results","url":"https://clinic.test/results","unix_time":null}]},
    {"store":"Open and closed tabs","profile":"Default","file":"/p/Default/Sessions","entries":4,"newest_unix":1,"samples":[]},
    {"store":"Site icons","profile":"Profile 1","file":"/p/Profile 1/Favicons","entries":3,"newest_unix":null,"samples":[]}])");
  firefox["traces"] = Json::parse(R"([{"store":"Downloads","profile":"x","file":"/f/places.sqlite","entries":1,
    "newest_unix":1,"samples":[{"text":"lab-results.pdf","url":"https://clinic.test/","unix_time":1}]}])");
  const Json scan{{"browsers", {chrome, firefox, browser("Brave", true)}},
                  {"total_history", 1}, {"total_cookies", 0}, {"total_third_party", 0},
                  {"total_passwords", 0}, {"total_autofill", 0}, {"installed_count", 3}};
  std::ostringstream out;
  print_browsers(out, scan, Json(80));
  const std::string text = out.str();
  for (const char* expected : {"0 form entries, 128 entries kept after you clear history",
                               "Kept after you clear history\n    Chrome: Site icons 123, Open and closed tabs 4\n"
                               "    Firefox: Downloads 1\n"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  EXPECT_EQ(text.find("Brave:"), std::string::npos);
  // Neither Firefox's sample text nor Chrome's sample URL is printed, so only the count for each
  // store reaches the terminal.
  EXPECT_EQ(text.find("lab-results.pdf"), std::string::npos);
  EXPECT_EQ(text.find("clinic.test"), std::string::npos);
}

// A browser whose name is a number and a null entry in the list must not stop the section; at
// least one of them prints as "not installed", and a null score leaves out the privacy-score line.
TEST(ReportBrowsers, ToleratesOddInputAndNoScore) {
  std::ostringstream out;
  print_browsers(out, Json{{"browsers", {Json{{"browser", 5}}, Json(nullptr)}}}, Json(nullptr));
  EXPECT_NE(out.str().find("not installed"), std::string::npos);
  EXPECT_EQ(out.str().find("Privacy score"), std::string::npos);
}

}  // namespace
}  // namespace cw::cli
