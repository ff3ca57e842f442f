// The multi-browser scan: one record per catalog browser in order, totals, the event
// sequence, read-only behaviour, and the JSON form read back.
#include "scans/inventory/multi_scan.h"

#include <gtest/gtest.h>

#include "base/platform.h"
#include "support/event_recorder.h"
#include "scans/inventory/privacy_score.h"
#include "fixtures/browser_fixtures.h"
#include "browsers/catalog.h"

namespace cw::inventory {
namespace {

using namespace cw::fixtures;
using platform::Loc;
using testing::EventRecorder;

constexpr std::int64_t T0 = 1500000000;
const std::vector<std::string> kNames = {"Chrome", "Chromium", "Microsoft Edge", "Brave", "Opera", "Vivaldi", "Safari", "Firefox"};

std::string counts_line(int urls, int cookies, int passwords, int trackers) {
  return R"({"stage":"browsers","status":"active","counts":{"urls":)" + std::to_string(urls) +
         R"(,"cookies":)" + std::to_string(cookies) + R"(,"passwords":)" + std::to_string(passwords) +
         R"(,"trackers":)" + std::to_string(trackers) + "}}";
}

std::string resource_line(const std::string& label, const std::string& path) {
  return R"({"stage":"browsers","status":"active","label":")" + label + R"(","path":")" + path + R"("})";
}

// A home with Chrome (all four stores), Brave (history only), Safari and Firefox.
void populate(const FixtureHome&) {
  const fs::path chrome = *browsers::data_location(browsers::BrowserKind::Chrome) / "Default";
  auto h = create_chromium_history(chrome / "History");
  add_chromium_url(h, {"https://www.example.com/", "Example", 4, chromium_time(T0)});
  add_chromium_url(h, {"https://mail.test/", "Mail", 2, chromium_time(T0 + 86400 * 400)});
  auto c = create_chromium_cookies(chrome / "Network" / "Cookies");
  for (int i = 0; i < 3; ++i) add_chromium_cookie(c, ".doubleclick.net");
  add_chromium_cookie(c, "example.com");
  auto l = create_chromium_login_data(chrome / "Login Data");
  add_chromium_login(l, "https://mail.test/", "me");
  auto w = create_chromium_web_data(chrome / "Web Data");
  add_chromium_autofill(w, "name", "Me");
  add_chromium_autofill(w, "city", "Town");

  auto bh = create_chromium_history(*browsers::data_location(browsers::BrowserKind::Brave) / "Default" / "History");
  add_chromium_url(bh, {"https://brave.test/", "B", 1, chromium_time(T0 + 10)});

  auto s = create_safari_history(*browsers::data_location(browsers::BrowserKind::Safari));
  const auto item = add_safari_item(s, "https://apple.test/", 2);
  add_safari_visit(s, item, safari_time(T0), "Apple");
  add_safari_visit(s, item, safari_time(T0 + 60), "Apple");

  auto f = create_firefox_places(*browsers::data_location(browsers::BrowserKind::Firefox) / "Profiles" / "x.default" / "places.sqlite");
  add_firefox_place(f, {"https://fox.test/", "Fox", 3, firefox_time(T0)});
}

TEST(MultiScan, NothingInstalled) {
  FixtureHome home;
  EventBus bus;
  EventRecorder rec(bus);
  const MultiScan scan = scan_browsers(bus);
  ASSERT_EQ(scan.browsers.size(), kNames.size());
  for (std::size_t i = 0; i < kNames.size(); ++i)
    EXPECT_EQ(dump_json(to_json(scan.browsers[i])), dump_json(to_json(not_installed(kNames[i]))));
  EXPECT_EQ(scan.installed_count, 0u);
  EXPECT_EQ(scan.total_history + scan.total_cookies + scan.total_third_party + scan.total_passwords +
                scan.total_autofill,
            0u);
  std::vector<std::string> expected = {R"({"stage":"browsers","status":"started","label":"Browser histories"})"};
  for (std::size_t i = 0; i < kNames.size(); ++i) expected.push_back(counts_line(0, 0, 0, 0));
  expected.push_back(R"({"stage":"browsers","status":"done"})");
  EXPECT_EQ(rec.lines(), expected);
  EXPECT_EQ(privacy_score(scan, bus), 100);
}

TEST(MultiScan, TotalsRecordsAndEventSequence) {
  FixtureHome home;
  populate(home);
  EventBus bus;
  EventRecorder rec(bus);
  const MultiScan scan = scan_browsers(bus);
  ASSERT_EQ(scan.browsers.size(), kNames.size());
  for (std::size_t i = 0; i < kNames.size(); ++i) EXPECT_EQ(scan.browsers[i].browser, kNames[i]);
  EXPECT_EQ(scan.installed_count, 4u);
  EXPECT_EQ(scan.total_history, 2u + 1u + 2u + 1u);
  EXPECT_EQ(scan.total_cookies, 4u);
  EXPECT_EQ(scan.total_third_party, 3u);
  EXPECT_EQ(scan.total_passwords, 1u);
  EXPECT_EQ(scan.total_autofill, 2u);
  EXPECT_DOUBLE_EQ(*scan.browsers[0].history_years_span, 1.1);
  EXPECT_EQ(rec.lines(), (std::vector<std::string>{
                             R"({"stage":"browsers","status":"started","label":"Browser histories"})",
                             resource_line("Chrome", "History database"),
                             resource_line("Chrome", "Cookie jar"),
                             resource_line("Chrome", "Login store"),
                             resource_line("Chrome", "Form-data store"),
                             counts_line(2, 4, 1, 3),  // Chrome
                             counts_line(2, 4, 1, 3),  // Chromium
                             counts_line(2, 4, 1, 3),
                             resource_line("Brave", "History database"),
                             counts_line(3, 4, 1, 3),
                             counts_line(3, 4, 1, 3),
                             counts_line(3, 4, 1, 3),
                             resource_line("Safari", "History database"),
                             counts_line(5, 4, 1, 3),
                             resource_line("Firefox", "places.sqlite (history)"),
                             counts_line(6, 4, 1, 3),
                             R"({"stage":"browsers","status":"done"})",
                         }));
  // 100 - 6 (logins) - 1 (tracker host) - 4 (form data) - 4 (span 1.1)
  EXPECT_EQ(privacy_score(scan, bus), 85);
}

TEST(MultiScan, NeverModifiesTheBrowsersFilesNorLeavesSnapshots) {
  FixtureHome home;
  populate(home);
  std::vector<std::tuple<fs::path, std::string, std::int64_t>> before;
  for (const auto& e : fs::recursive_directory_iterator(home.home()))
    if (e.is_regular_file()) before.emplace_back(e.path(), file_bytes(e.path()), mtime_ns(e.path()));
  ASSERT_EQ(before.size(), 7u);
  EventBus bus;
  scan_browsers(bus);
  std::size_t after = 0;
  for (const auto& e : fs::recursive_directory_iterator(home.home())) after += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(after, before.size()) << "no journal or other companion files appear";
  for (const auto& [path, bytes, mtime] : before) {
    EXPECT_EQ(file_bytes(path), bytes) << path;
    EXPECT_EQ(mtime_ns(path), mtime) << path;
  }
  EXPECT_TRUE(home.tmp_entries().empty());
}

TEST(MultiScan, JsonRoundTrip) {
  FixtureHome home;
  populate(home);
  EventBus bus;
  const MultiScan scan = scan_browsers(bus);
  const Json j = to_json(scan);
  const std::vector<std::string> keys = {"browsers",        "total_history",  "total_cookies", "total_third_party",
                                         "total_passwords", "total_autofill", "installed_count"};
  std::vector<std::string> got;
  for (const auto& [k, v] : j.items()) got.push_back(k);
  EXPECT_EQ(got, keys);
  const std::vector<std::string> browser_keys = {
      "browser",       "installed",         "profile_path",   "history_total",   "history_oldest_unix",
      "history_newest_unix", "history_years_span", "top_sites", "recent_visits", "recent_searches",
      "cookies_total", "cookies_unique_domains", "cookies_third_party_estimate", "top_trackers",
      "passwords_count", "autofill_entries", "warnings", "profiles", "traces"};
  got.clear();
  for (const auto& [k, v] : j["browsers"][0].items()) got.push_back(k);
  EXPECT_EQ(got, browser_keys);

  Json text = Json::parse(dump_json(j));
  text["extra"] = "ignored";
  text["browsers"][1]["unknown"] = {1, 2};
  const auto back = multi_scan_from_json(text);
  ASSERT_TRUE(back.ok) << back.error;
  EXPECT_EQ(dump_json(to_json(back.value)), dump_json(j));
}

TEST(MultiScan, FromJsonAcceptsMissingOptionalsAndRefusesMalformedValues) {
  const Json minimal = Json::parse(R"({"browsers":[{"browser":"Chrome","installed":true,"history_total":1,
      "top_sites":[],"recent_visits":[{"url":"u","title":"t"}],"recent_searches":[],"cookies_total":0,
      "cookies_unique_domains":0,"cookies_third_party_estimate":0,"top_trackers":[],"passwords_count":0,
      "autofill_entries":0,"warnings":[]}],"total_history":1,"total_cookies":0,"total_third_party":0,
      "total_passwords":0,"total_autofill":0,"installed_count":1})");
  const auto read = multi_scan_from_json(minimal);
  ASSERT_TRUE(read.ok) << read.error;
  const MultiScan* ok = &read.value;
  EXPECT_EQ(ok->browsers[0].profile_path, std::nullopt);
  EXPECT_EQ(ok->browsers[0].recent_visits[0].last_visit_unix, std::nullopt);

  struct Case {
    std::function<void(Json&)> change;
    const char* reason;
  } cases[] = {
      {[](Json& j) { j = 5; }, "invalid type: integer `5`, expected struct MultiScan"},
      {[](Json& j) { j.erase("total_history"); }, "missing field `total_history`"},
      {[](Json& j) { j.erase("browsers"); }, "missing field `browsers`"},
      {[](Json& j) { j["browsers"] = "x"; }, "browsers: invalid type: string \"x\", expected a sequence"},
      {[](Json& j) { j["total_cookies"] = -1; }, "total_cookies: invalid value: integer `-1`, expected u64"},
      {[](Json& j) { j["total_cookies"] = 1.5; }, "total_cookies: invalid type: floating point `1.5`, expected u64"},
      {[](Json& j) { j["installed_count"] = 4294967296ull; },
       "installed_count: invalid value: integer `4294967296`, expected u32"},
      {[](Json& j) { j["browsers"][0].erase("installed"); }, "browsers[0]: missing field `installed`"},
      {[](Json& j) { j["browsers"][0]["history_years_span"] = "long"; },
       "browsers[0].history_years_span: invalid type: string \"long\", expected f64"},
      {[](Json& j) { j["browsers"][0]["recent_visits"][0]["title"] = nullptr; },
       "browsers[0].recent_visits[0].title: invalid type: null, expected a string"},
      {[](Json& j) { j["browsers"][0]["warnings"] = {1}; },
       "browsers[0].warnings[0]: invalid type: integer `1`, expected a string"},
      {[](Json& j) { j["browsers"][0]["top_sites"] = {nullptr}; },
       "browsers[0].top_sites[0]: invalid type: null, expected struct TopSite"},
  };
  for (const auto& c : cases) {
    Json j = minimal;
    c.change(j);
    const auto read = multi_scan_from_json(j);
    EXPECT_FALSE(read.ok) << c.reason;
    EXPECT_EQ(read.error, c.reason);
  }
}

}  // namespace
}  // namespace cw::inventory
