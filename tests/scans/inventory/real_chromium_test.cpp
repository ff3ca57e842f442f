// Lets Debian's Chromium write a genuine profile into a fixture HOME by
// visiting a few pages of the shared loopback site (real host names resolved to
// 127.0.0.1, every other name refused), then checks that scan_one reports
// exactly what the sqlite3 command-line tool reads from the same files.
// Skips when Chromium or the sqlite3 tool is missing, and under sanitizers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <optional>
#include <sstream>
#include <tuple>

#include "base/platform.h"
#include "browsers/catalog.h"
#include "browsers/history.h"
#include "scans/inventory/chromium_profile.h"
#include "scans/inventory/safari_firefox.h"
#include "scans/inventory/trackers.h"
#include "fixtures/browser_fixtures.h"
#include "fixtures/headless_chromium.h"
#include "fixtures/program_runs.h"

namespace cw::inventory {

using namespace cw::browsers;
namespace {

using namespace cw::fixtures;

constexpr const char* kChromium = "/usr/bin/chromium";

// Rows of `sql` as the sqlite3 tool reads them from `db`; the tool's
// statement and output files live in a scratch folder of this process,
// outside the fixture home, so nothing is added beside the browser's files.
std::vector<std::vector<std::string>> sqlite3_rows(const fs::path& db, const std::string& sql) {
  const fs::path scratch = fs::path(testing::TempDir()) / ("cw_sqlite3_tool_" + std::to_string(::getpid()));
  auto rows = sqlite3_tool_rows(db, sql, scratch);
  std::error_code ec;
  fs::remove_all(scratch, ec);
  return rows;
}

std::int64_t sqlite3_int(const fs::path& db, const std::string& sql) {
  const auto rows = sqlite3_rows(db, sql);
  return rows.empty() || rows[0].empty() || rows[0][0].empty() ? 0 : std::stoll(rows[0][0]);
}

// The test pages: each answer sets a cookie on the requested host (plus a
// domain cookie for two of them).
fixtures::HttpAnswer page(const fixtures::HttpRequest& req) {
  const std::string host = req.host.substr(0, req.host.find(':'));
  fixtures::HttpAnswer a;
  a.headers = {{"Content-Type", "text/html"}, {"Set-Cookie", "sid=" + host + "; Max-Age=86400; Path=/"}};
  if (host == "www.example.com") a.headers.emplace_back("Set-Cookie", "pref=dark; Domain=example.com; Max-Age=86400; Path=/");
  if (host == "b.scorecardresearch.com")
    a.headers.emplace_back("Set-Cookie", "UID=x; Domain=scorecardresearch.com; Max-Age=86400; Path=/");
  a.body = "<html><head><title>Page " + req.path + " on " + host + "</title></head><body>hello</body></html>";
  return a;
}

// Why a real browser run cannot happen here, if it cannot.
std::optional<std::string> browser_run_unavailable() {
  if (under_sanitizer()) return std::string("slow browser run skipped under sanitizers");
  if (::access(kChromium, X_OK) != 0) return std::string(kChromium) + " is not installed";
  if (::access(SQLITE3_TOOL, X_OK) != 0) return std::string(SQLITE3_TOOL) + " is not installed";
  return std::nullopt;
}

TEST(RealChromium, ProfileWrittenByChromiumMatchesTheSqlite3Tool) {
  if (const auto why = browser_run_unavailable()) GTEST_SKIP() << *why;

  FixtureHome home;
  // Keep everything Chromium writes inside the fixture.
  ::setenv("XDG_CONFIG_HOME", (home.root() / "xdg-config").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (home.root() / "xdg-cache").c_str(), 1);

  fixtures::LoopbackSite server(page);
  const int port = server.port();
  ASSERT_GT(port, 0);

  const fs::path profile = (*browsers::data_location(browsers::BrowserKind::Chrome) / "Default");
  const std::string p = ":" + std::to_string(port);
  const std::vector<std::string> pages = {
      "http://www.example.com" + p + "/one",  "http://www.example.com" + p + "/two",
      "http://news.example.org" + p + "/story", "http://doubleclick.net" + p + "/ad",
      "http://b.scorecardresearch.com" + p + "/", "http://www.example.com" + p + "/one",
  };
  const std::string rules =
      "MAP www.example.com 127.0.0.1, MAP news.example.org 127.0.0.1, MAP doubleclick.net 127.0.0.1, "
      "MAP b.scorecardresearch.com 127.0.0.1, MAP * ~NOTFOUND";
  bool all_ran = true;
  for (const auto& url : pages) {
    // One clean run per page: --dump-dom loads it, prints it and exits,
    // writing History and Cookies back into their main files.
    const int rc = run_program({kChromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                                      "--disable-background-networking", "--disable-component-update",
                                      "--disable-sync", "--password-store=basic",
                                      "--user-data-dir=" + profile.parent_path().string(),
                                      "--host-resolver-rules=" + rules, "--dump-dom", url},
                                     std::chrono::seconds(90));
    all_ran = all_ran && rc == 0;
  }
  if (!all_ran && !fs::exists(profile / "History")) GTEST_SKIP() << "Chromium could not run here";
  ASSERT_TRUE(fs::exists(profile / "History"));

  EventBus bus;
  const BrowserScan b = scan_one(BrowserKind::Chrome, bus);
  EXPECT_TRUE(home.tmp_entries().empty());

  // The same files, read by the sqlite3 tool from copies.
  const fs::path copies = home.root() / "copies";
  fs::create_directories(copies);
  const fs::path history = copies / "History";
  fs::copy_file(profile / "History", history);
  const fs::path cookie_src = fs::exists(profile / "Network" / "Cookies") ? profile / "Network" / "Cookies"
                                                                          : profile / "Cookies";
  const fs::path cookies = copies / "Cookies";
  fs::copy_file(cookie_src, cookies);

  EXPECT_TRUE(b.installed);
  EXPECT_TRUE(b.warnings.empty()) << b.warnings.front();
  EXPECT_EQ(static_cast<std::int64_t>(b.history_total), sqlite3_int(history, "SELECT COUNT(*) FROM urls"));
  EXPECT_EQ(b.history_total, 5u);  // five distinct pages
  EXPECT_EQ(b.history_oldest_unix,
            sqlite3_int(history, "SELECT (MIN(last_visit_time) - 11644473600000000) / 1000000 FROM urls"));
  EXPECT_EQ(b.history_newest_unix,
            sqlite3_int(history, "SELECT (MAX(last_visit_time) - 11644473600000000) / 1000000 FROM urls"));

  std::map<std::string, std::uint64_t> sites;
  for (const auto& row : sqlite3_rows(history, "SELECT url, visit_count FROM urls"))
    sites[host_from_url(row.at(0))] += static_cast<std::uint64_t>(std::max(0LL, std::stoll(row.at(1))));
  ASSERT_EQ(b.top_sites.size(), sites.size());
  for (const auto& s : b.top_sites) EXPECT_EQ(sites[s.host], s.visit_count) << s.host;
  EXPECT_EQ(b.top_sites.front().host, "example.com" + p);

  const auto recent = sqlite3_rows(history, browsers::history_rows_sql(browsers::Engine::Chromium, RECENT_MAX));
  ASSERT_EQ(b.recent_visits.size(), recent.size());
  for (std::size_t i = 0; i < recent.size(); ++i) {
    EXPECT_EQ(b.recent_visits[i].url, recent[i].at(0));
    EXPECT_EQ(b.recent_visits[i].title, recent[i].at(1));
  }
  const auto searches = sqlite3_rows(history, std::string(browsers::SQL_HISTORY_SEARCHES));
  ASSERT_EQ(b.recent_searches.size(), searches.size());

  std::map<std::string, std::uint64_t> cookie_hosts;
  for (const auto& row : sqlite3_rows(cookies, "SELECT host_key FROM cookies")) {
    const auto start = row.at(0).find_first_not_of('.');
    ++cookie_hosts[start == std::string::npos ? "" : row.at(0).substr(start)];
  }
  std::uint64_t tracker_cookies = 0;
  for (const auto& [host, n] : cookie_hosts)
    if (matching_tracker(host)) tracker_cookies += n;
  EXPECT_EQ(static_cast<std::int64_t>(b.cookies_total), sqlite3_int(cookies, "SELECT COUNT(*) FROM cookies"));
  EXPECT_EQ(b.cookies_unique_domains, cookie_hosts.size());
  EXPECT_EQ(b.cookies_third_party_estimate, tracker_cookies);
  // sid on four hosts, pref on .example.com, UID on .scorecardresearch.com.
  // (Hosts on the browser's HSTS preload list would be upgraded to https,
  // so the tracker pages use plain-http ones.)
  EXPECT_EQ(b.cookies_total, 6u);
  EXPECT_EQ(b.cookies_unique_domains, 6u);  // www.example.com and example.com stay apart
  EXPECT_EQ(b.cookies_third_party_estimate, 3u);
  EXPECT_EQ(b.top_trackers.size(), 3u);  // doubleclick.net, b.scorecardresearch.com, scorecardresearch.com
  EXPECT_EQ(b.passwords_count, 0u);
  EXPECT_EQ(b.autofill_entries, 0u);
}

// Chromium started with HOME pointing at a fixture home writes the default
// Linux location; a second run with --profile-directory adds a second
// profile there. (Headless Chromium keeps a throw-away profile unless it is
// given a user-data folder, so the default folder is named explicitly.) The inventory finds both
// profiles and sums them to what the sqlite3 tool reads from each; the
// browser's files are left as they were and no snapshot stays behind.
TEST(RealChromium, LinuxDefaultLocationWithTwoProfiles) {
  if (const auto why = browser_run_unavailable()) GTEST_SKIP() << *why;

  FixtureHome home;
  const UnsetEnv env({"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "CHROME_CONFIG_HOME"});
  platform::select_layout(&platform::LINUX_LAYOUT);

  fixtures::LoopbackSite server(page);
  const int port = server.port();
  ASSERT_GT(port, 0);
  const std::string p = ":" + std::to_string(port);
  const std::string rules = "MAP www.example.com 127.0.0.1, MAP news.example.org 127.0.0.1, MAP * ~NOTFOUND";
  struct Run {
    std::vector<std::string> profile_option;
    std::string url;
  };
  const Run runs[] = {
      {{}, "http://www.example.com" + p + "/one"},
      {{}, "http://www.example.com" + p + "/two"},
      {{"--profile-directory=Profile 1"}, "http://news.example.org" + p + "/story"},
      {{"--profile-directory=Profile 1"}, "http://www.example.com" + p + "/one"},
  };
  const fs::path data = home.home() / ".config/chromium";
  for (const Run& r : runs) {
    std::vector<std::string> args = {kChromium,       "--headless",  "--no-sandbox", "--disable-gpu",
                                     "--no-first-run", "--disable-background-networking",
                                     "--disable-component-update", "--disable-sync", "--password-store=basic",
                                     "--host-resolver-rules=" + rules, "--user-data-dir=" + data.string()};
    args.insert(args.end(), r.profile_option.begin(), r.profile_option.end());
    args.push_back("--dump-dom");
    args.push_back(r.url);
    // --dump-dom loads the page, prints it and exits, writing its stores back.
    run_program(args, std::chrono::seconds(90));
  }
  if (!fs::exists(data / "Default" / "History")) GTEST_SKIP() << "Chromium could not run here";
  ASSERT_TRUE(fs::exists(data / "Profile 1" / "History"));

  std::vector<std::tuple<fs::path, std::string>> before;
  for (const auto& e : fs::recursive_directory_iterator(data))
    if (e.is_regular_file() && (e.path().filename() == "History" || e.path().filename() == "Cookies"))
      before.emplace_back(e.path(), file_bytes(e.path()));

  EventBus bus;
  const BrowserScan b = scan_one(BrowserKind::Chromium, bus);
  EXPECT_TRUE(home.tmp_entries().empty());
  for (const auto& [path, bytes] : before) EXPECT_EQ(file_bytes(path), bytes) << path;

  EXPECT_TRUE(b.installed);
  EXPECT_EQ(b.profiles, (std::vector<std::string>{"Default", "Profile 1"}));
  std::int64_t urls = 0;
  std::int64_t cookies = 0;
  std::map<std::string, std::uint64_t> sites;
  const fs::path copies = home.root() / "copies";
  for (const char* profile : {"Default", "Profile 1"}) {
    const fs::path dir = copies / profile;
    fs::create_directories(dir);
    fs::copy_file(data / profile / "History", dir / "History");
    const fs::path cookie_src = fs::exists(data / profile / "Network" / "Cookies")
                                    ? data / profile / "Network" / "Cookies"
                                    : data / profile / "Cookies";
    fs::copy_file(cookie_src, dir / "Cookies");
    urls += sqlite3_int(dir / "History", "SELECT COUNT(*) FROM urls");
    cookies += sqlite3_int(dir / "Cookies", "SELECT COUNT(*) FROM cookies");
    for (const auto& row : sqlite3_rows(dir / "History", "SELECT url, visit_count FROM urls"))
      sites[host_from_url(row.at(0))] += static_cast<std::uint64_t>(std::max(0LL, std::stoll(row.at(1))));
  }
  EXPECT_EQ(static_cast<std::int64_t>(b.history_total), urls);
  EXPECT_EQ(b.history_total, 2u + 2u);  // two pages in each profile
  EXPECT_EQ(static_cast<std::int64_t>(b.cookies_total), cookies);
  ASSERT_EQ(b.top_sites.size(), sites.size());
  for (const auto& s : b.top_sites) EXPECT_EQ(sites[s.host], s.visit_count) << s.host;
  // www.example.com/one was visited in both profiles: merged by host.
  EXPECT_EQ(b.top_sites.front().host, "example.com" + p);
  EXPECT_EQ(b.top_sites.front().visit_count, 3u);

  platform::select_layout(nullptr);
}

// Firefox ESR started with HOME pointing at a fixture home and no profile
// option creates its default profile where this release keeps it; a second
// profile comes from -CreateProfile. Each run loads one loopback page in
// screenshot mode, which exits by itself after the page has loaded and
// writes places.sqlite back. The inventory finds both profiles and sums them
// to what the sqlite3 tool reads.
TEST(RealFirefox, LinuxDefaultLocationWithTwoProfiles) {
  if (const auto why = browser_run_unavailable()) GTEST_SKIP() << *why;
  if (::access(FIREFOX_ESR, X_OK) != 0) GTEST_SKIP() << FIREFOX_ESR << " is not installed";

  FixtureHome home;
  const UnsetEnv env({"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "MOZ_HEADLESS"});
  platform::select_layout(&platform::LINUX_LAYOUT);

  fixtures::LoopbackSite server(page);
  const int port = server.port();
  ASSERT_GT(port, 0);
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  const fs::path shot = home.root() / "shot.png";
  run_program({FIREFOX_ESR, "--headless", "--screenshot", shot.string(), base + "/first"}, std::chrono::seconds(120));
  ASSERT_EQ(run_program({FIREFOX_ESR, "--headless", "-CreateProfile", "second"}, std::chrono::seconds(60)), 0);
  auto listed = installed_profiles(BrowserKind::Firefox);
  const auto second = std::find_if(listed.begin(), listed.end(),
                                   [](const BrowserProfile& p) { return p.name.starts_with("second"); });
  ASSERT_NE(second, listed.end());
  // Keep the second profile's run quiet: no reports, updates or first-run pages.
  write_file(second->folder / "user.js",
             "user_pref(\"datareporting.policy.dataSubmissionEnabled\", false);\n"
             "user_pref(\"toolkit.telemetry.enabled\", false);\n"
             "user_pref(\"app.update.enabled\", false);\n"
             "user_pref(\"browser.shell.checkDefaultBrowser\", false);\n"
             "user_pref(\"browser.startup.homepage_override.mstone\", \"ignore\");\n");
  run_program({FIREFOX_ESR, "--headless", "-P", "second", "--screenshot", shot.string(), base + "/second"},
                    std::chrono::seconds(120));

  std::vector<fs::path> places;
  for (const auto& p : installed_profiles(BrowserKind::Firefox))
    if (fs::exists(p.folder / "places.sqlite")) places.push_back(p.folder / "places.sqlite");
  if (places.empty()) GTEST_SKIP() << "Firefox could not run here";
  ASSERT_EQ(places.size(), 2u);
  std::vector<std::string> before;
  for (const auto& f : places) before.push_back(file_bytes(f));

  EventBus bus;
  const BrowserScan b = scan_firefox(bus);
  EXPECT_TRUE(home.tmp_entries().empty());
  for (std::size_t i = 0; i < places.size(); ++i) EXPECT_EQ(file_bytes(places[i]), before[i]) << places[i];

  EXPECT_TRUE(b.installed);
  ASSERT_EQ(b.profiles.size(), 2u);
  std::int64_t visited = 0;
  const fs::path copies = home.root() / "copies";
  for (std::size_t i = 0; i < places.size(); ++i) {
    const fs::path copy = copies / std::to_string(i) / "places.sqlite";
    fs::create_directories(copy.parent_path());
    fs::copy_file(places[i], copy);
    visited += sqlite3_int(copy, "SELECT COUNT(*) FROM moz_places WHERE last_visit_date IS NOT NULL");
  }
  EXPECT_EQ(static_cast<std::int64_t>(b.history_total), visited);
  EXPECT_EQ(b.history_total, 2u);  // one loopback page in each profile
  ASSERT_FALSE(b.top_sites.empty());
  EXPECT_EQ(b.top_sites.front().host, "127.0.0.1:" + std::to_string(port));

  platform::select_layout(nullptr);
}

}  // namespace
}  // namespace cw::inventory
