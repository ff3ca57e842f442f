// The erase on a profile written by a real headless Firefox ESR: visits and
// cookies of two loopback hosts, history and cookies erased except the kept
// host's cookies; Firefox then loads a page on the erased profile again,
// exits cleanly, and the sqlite3 tool finds both stores sound and only what
// was kept (plus what that last run wrote).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "base/platform.h"
#include "browsers/catalog.h"
#include "erase/erase.h"
#include "fixtures/browser_fixtures.h"
#include "fixtures/headless_chromium.h"
#include "fixtures/program_runs.h"

namespace cw::erase {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Two names for the loopback interface: Firefox keeps their visits and
// cookies apart.
const std::string KEPT = "localhost", OTHER = "127.0.0.1";

std::string host_of(const std::string& url) {
  const auto start = url.find("://");
  if (start == std::string::npos) return {};
  const auto from = start + 3;
  const auto end = url.find_first_of(":/", from);
  return url.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

std::set<std::string> hosts_of(const std::vector<std::string>& urls) {
  std::set<std::string> out;
  for (const auto& u : urls) out.insert(host_of(u));
  return out;
}

std::string tail_of(const fs::path& log) {
  const std::string text = fs::exists(log) ? fixtures::file_bytes(log) : std::string();
  return text.size() > 3000 ? text.substr(text.size() - 3000) : text;
}

// Quiet runs: no reports, updates, first-run pages or IPv6 tries for the
// loopback names.
constexpr const char* QUIET_PREFS =
    "user_pref(\"datareporting.policy.dataSubmissionEnabled\", false);\n"
    "user_pref(\"toolkit.telemetry.enabled\", false);\n"
    "user_pref(\"app.update.enabled\", false);\n"
    "user_pref(\"browser.shell.checkDefaultBrowser\", false);\n"
    "user_pref(\"browser.startup.homepage_override.mstone\", \"ignore\");\n"
    "user_pref(\"network.dns.disableIPv6\", true);\n"
    "user_pref(\"network.proxy.type\", 0);\n";

TEST(RealFirefox, ErasedProfileKeepsOnlyTheKeptHostAndOpensAgain) {
  if (fixtures::under_sanitizer()) GTEST_SKIP() << "slow browser run skipped under sanitizers";
  if (::access(fixtures::FIREFOX_ESR, X_OK) != 0) GTEST_SKIP() << fixtures::FIREFOX_ESR << " is not installed";
  if (::access(fixtures::SQLITE3_TOOL, X_OK) != 0) GTEST_SKIP() << fixtures::SQLITE3_TOOL << " is not installed";

  fixtures::FixtureHome home;
  const fixtures::UnsetEnv env({"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "MOZ_HEADLESS"});
  const fixtures::SelectedHome selected(platform::LINUX_LAYOUT, home.home());
  const fs::path log = home.root() / "firefox.log";
  const fs::path shot = home.root() / "shot.png";
  const fs::path scratch = home.root() / "sqlite3";

  // Every answer sets a lasting cookie on the host asked, except the pages
  // of the run after the erase.
  fixtures::LoopbackSite site([](const fixtures::HttpRequest& req) {
    fixtures::HttpAnswer a;
    const std::string host = req.host.substr(0, req.host.find(':'));
    a.headers = {{"Content-Type", "text/html; charset=utf-8"}, {"Cache-Control", "no-store"}};
    if (!req.path.starts_with("/after"))
      a.headers.emplace_back("Set-Cookie", "sid=" + host + "; Max-Age=86400; Path=/");
    if (req.path == "/favicon.ico") {
      a.status = 404;
      return a;
    }
    a.body = "<html><head><title>Page " + req.path + " on " + host + "</title></head><body>hello</body></html>";
    return a;
  });
  ASSERT_GT(site.port(), 0);
  const auto url = [&](const std::string& host, const std::string& path) {
    return "http://" + host + ":" + std::to_string(site.port()) + path;
  };

  ASSERT_EQ(fixtures::run_program({fixtures::FIREFOX_ESR, "--headless", "-CreateProfile", "erase"}, 300s, log), 0)
      << tail_of(log);
  const auto listed = browsers::installed_profiles(browsers::BrowserKind::Firefox);
  ASSERT_EQ(listed.size(), 1u) << tail_of(log);
  const fs::path profile = listed[0].folder;
  fixtures::write_file(profile / "user.js", QUIET_PREFS);
  // A screenshot run loads one page, then exits by itself, writing its
  // stores back.
  const auto screenshot = [&](const std::string& page) {
    return fixtures::run_program(
        {fixtures::FIREFOX_ESR, "--headless", "-P", "erase", "--screenshot", shot.string(), page}, 300s, log);
  };
  for (const auto& page : {url(KEPT, "/first"), url(OTHER, "/first"), url(OTHER, "/second")})
    screenshot(page);

  const fs::path places = profile / "places.sqlite", cookies = profile / "cookies.sqlite";
  if (!fs::exists(places) || !fs::exists(cookies)) GTEST_SKIP() << "Firefox could not run here: " << tail_of(log);
  const std::string visited_urls =
      "SELECT DISTINCT p.url FROM moz_historyvisits v JOIN moz_places p ON p.id = v.place_id";
  ASSERT_EQ(hosts_of(fixtures::sqlite3_tool_column(places, visited_urls, scratch)), (std::set<std::string>{KEPT, OTHER}))
      << tail_of(log);
  ASSERT_EQ(fixtures::sqlite3_tool_column(cookies, "SELECT host FROM moz_cookies ORDER BY host", scratch),
            (std::vector<std::string>{OTHER, KEPT}));

  Selection sel{true, true, true, false, false, false, {KEPT}};
  const auto report = erase_browser_data(
      Request{sel, false, {browsers::BrowserKind::Firefox}, [](std::string_view) { return false; }, nullptr});
  ASSERT_EQ(report.profiles.size(), 1u);
  EXPECT_EQ(report.profiles[0].outcome, Outcome::Erased) << report.profiles[0].message;
  // Visits of three pages; the other host's cookie.
  EXPECT_GE(report.profiles[0].deleted[static_cast<std::size_t>(Category::History)].value_or(0), 3u);
  EXPECT_EQ(report.profiles[0].deleted[static_cast<std::size_t>(Category::CookiesFirstParty)], 1u);
  EXPECT_TRUE(fixtures::sqlite3_tool_column(places, "SELECT id FROM moz_historyvisits", scratch).empty());

  // Firefox opens the erased profile, loads one more page and exits cleanly.
  const auto before_rerun = fixtures::file_bytes(log).size();
  EXPECT_EQ(screenshot(url(OTHER, "/after")), 0) << tail_of(log);
  const std::string rerun_log = fixtures::file_bytes(log).substr(before_rerun);
  for (const char* trouble : {"rofile cannot be loaded", "rofile Missing"})
    EXPECT_EQ(rerun_log.find(trouble), std::string::npos) << rerun_log;
  // A store Firefox found damaged would have been moved aside and rebuilt.
  for (const auto& e : fs::directory_iterator(profile))
    EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();

  for (const auto& db : {places, cookies})
    EXPECT_EQ(fixtures::sqlite3_tool_column(db, "PRAGMA integrity_check", scratch), std::vector<std::string>{"ok"})
        << db;
  EXPECT_EQ(fixtures::sqlite3_tool_column(cookies, "SELECT host FROM moz_cookies", scratch),
            std::vector<std::string>{KEPT});
  EXPECT_EQ(fixtures::sqlite3_tool_column(places, visited_urls, scratch),
            std::vector<std::string>{url(OTHER, "/after")});
  for (const auto& gone : {url(KEPT, "/first"), url(OTHER, "/first"), url(OTHER, "/second")})
    EXPECT_TRUE(
        fixtures::sqlite3_tool_column(places, "SELECT id FROM moz_places WHERE url = '" + gone + "'", scratch).empty())
        << gone;

}

}  // namespace
}  // namespace cw::erase
