// The Firefox inventory on a profile written by a real headless Firefox ESR
// driven over Marionette: a form typed and submitted, two searches on result
// pages, a tracker host's cookie, saved logins and a search-bar entry added
// through the browser's own code. Every figure must equal what the sqlite3
// tool reads from the same files.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "base/platform.h"
#include "browsers/catalog.h"
#include "fixtures/browser_fixtures.h"
#include "fixtures/headless_firefox.h"
#include "fixtures/program_runs.h"
#include "scans/inventory/multi_scan.h"
#include "scans/inventory/privacy_score.h"
#include "scans/inventory/safari_firefox.h"

namespace cw::inventory {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs `sql` through the sqlite3 tool and returns the first value of the first row as a count. An
// empty result counts as 0, and a non-numeric first value makes std::stoull throw.
std::uint64_t tool_count(const fs::path& db, const std::string& sql, const fs::path& scratch) {
  const auto rows = fixtures::sqlite3_tool_column(db, sql, scratch);
  return rows.empty() ? 0 : std::stoull(rows[0]);
}

// The skips come before the fixture home, the site or any browser is set up, so a skipped run
// starts nothing.
TEST(RealFirefox, InventoryEqualsWhatTheSqliteToolReads) {
  if (fixtures::under_sanitizer()) GTEST_SKIP() << "slow browser run skipped under sanitizers";
  if (::access(fixtures::FIREFOX_ESR, X_OK) != 0) GTEST_SKIP() << fixtures::FIREFOX_ESR << " is not installed";
  if (::access(fixtures::SQLITE3_TOOL, X_OK) != 0) GTEST_SKIP() << fixtures::SQLITE3_TOOL << " is not installed";

  fixtures::FixtureHome home;
  // With these variables unset, folder lookup follows the fixture home selected on the next line
  // rather than the caller's environment.
  const fixtures::UnsetEnv env({"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "MOZ_HEADLESS"});
  const fixtures::SelectedHome selected(platform::LINUX_LAYOUT, home.home());
  const fs::path log = home.root() / "firefox.log";
  const fs::path scratch = home.root() / "sqlite3";

  // Every answer carries a host-only sid cookie. It is set before the favicon check, so even the
  // 404 for /favicon.ico sets one. /form serves a GET form that submits email and city to /done,
  // and those two fields are the form-history entries counted later.
  fixtures::LoopbackSite site([](const fixtures::HttpRequest& req) {
    fixtures::HttpAnswer a;
    const std::string host = req.host.substr(0, req.host.find(':'));
    a.headers = {{"Content-Type", "text/html; charset=utf-8"},
                 {"Set-Cookie", "sid=1; Max-Age=86400; Path=/"}};
    if (req.path == "/favicon.ico") {
      a.status = 404;
      return a;
    }
    if (req.path == "/form")
      a.body =
          "<html><head><title>Sign up</title></head><body><form action=\"/done\" method=\"get\">"
          "<input name=\"email\" id=\"email\"><input name=\"city\" id=\"city\">"
          "<button id=\"go\" type=\"submit\">Go</button></form></body></html>";
    else
      a.body = "<html><head><title>Page " + req.path + " on " + host + "</title></head><body>hello</body></html>";
    return a;
  });
  ASSERT_GT(site.port(), 0);
  const auto url = [&](const std::string& host, const std::string& path) {
    return "http://" + host + ":" + std::to_string(site.port()) + path;
  };

  ASSERT_EQ(fixtures::run_program({fixtures::FIREFOX_ESR, "--headless", "-CreateProfile", "inv"}, 300s, log), 0)
      << fixtures::log_tail(log);
  const auto listed = browsers::installed_profiles(browsers::BrowserKind::Firefox);
  ASSERT_EQ(listed.size(), 1u) << fixtures::log_tail(log);
  const fs::path profile = listed[0].folder;
  // user.js is written before the first start, so the prefs built for these four host names apply
  // to the whole run.
  fixtures::write_file(profile / "user.js", fixtures::firefox_test_prefs({"shop.test", "www.google.com", "duckduckgo.com",
                                                                          "ad.doubleclick.net"}));
  {
    // The browser lives only in this block, and the quit at its end writes the stores back before
    // scan_firefox reads them. A failed start is a skip, not a failure.
    fixtures::HeadlessFirefox ff(profile, log, 120s);
    if (!ff.ok()) GTEST_SKIP() << "Firefox could not run here: " << ff.last_error() << "\n" << fixtures::log_tail(log);
    ASSERT_TRUE(ff.navigate(url("shop.test", "/form"))) << ff.last_error();
    ASSERT_TRUE(ff.type_into("#email", "me@example.test")) << ff.last_error();
    ASSERT_TRUE(ff.type_into("#city", "Springfield")) << ff.last_error();
    ASSERT_TRUE(ff.execute("document.getElementById('go').click();").has_value()) << ff.last_error();
    // Polls the current URL until it contains /done, meaning the form was submitted, for at most
    // 60 seconds. The second callback reports whether the browser is still running.
    ASSERT_TRUE(fixtures::wait_until(
        [&] {
          auto u = ff.command("WebDriver:GetCurrentURL", Json::object());
          return u && dump_json(*u).find("/done") != std::string::npos;
        },
        [&] { return ff.running(); }, 60s));
    // The q= values of these two result pages, with + read as a space, are expected later as the
    // searches "rash on arm" and "cheap flights". The doubleclick page sets its sid cookie under a
    // tracker host.
    ASSERT_TRUE(ff.navigate(url("www.google.com", "/search?q=rash+on+arm&client=firefox-b-e"))) << ff.last_error();
    ASSERT_TRUE(ff.navigate(url("duckduckgo.com", "/?q=cheap+flights"))) << ff.last_error();
    ASSERT_TRUE(ff.navigate(url("ad.doubleclick.net", "/pixel"))) << ff.last_error();

    // Two saved logins and a search-bar entry, through the browser's own code.
    ASSERT_TRUE(ff.set_context("chrome")) << ff.last_error();
    // Runs as an async script in the chrome context: done is the callback it must call, with the
    // login count or an error string. The searchbar-history entry is expected back as a search,
    // not as a form entry.
    const auto saved = ff.execute(
        R"js(
        const done = arguments[arguments.length - 1];
        (async () => {
          const { FormHistory } = ChromeUtils.importESModule("resource://gre/modules/FormHistory.sys.mjs");
          await FormHistory.update({ op: "add", fieldname: "searchbar-history", value: "tax advice" });
          for (const [site, user] of [["https://mail.test", "me"], ["https://bank.test", "me2"]]) {
            const login = Cc["@mozilla.org/login-manager/loginInfo;1"].createInstance(Ci.nsILoginInfo);
            login.init(site, site, null, user, "pw-" + user, "", "");
            await Services.logins.addLoginAsync(login);
          }
          return (await Services.logins.getAllLogins()).length;
        })().then(done, e => done("error: " + e));
        )js",
        Json::array(), true);
    ASSERT_TRUE(saved.has_value()) << ff.last_error();
    ASSERT_EQ(*saved, 2) << dump_json(*saved);
    ASSERT_TRUE(ff.set_context("content"));
    ASSERT_TRUE(ff.quit(120s)) << fixtures::log_tail(log);
  }

  const fs::path places = profile / "places.sqlite", cookies = profile / "cookies.sqlite",
                 forms = profile / "formhistory.sqlite";
  EventBus bus;
  const BrowserScan b = scan_firefox(bus);
  ASSERT_TRUE(b.installed);
  // The streamed message is only evaluated when the expectation fails, so front() is never called
  // on an empty list.
  EXPECT_TRUE(b.warnings.empty()) << b.warnings.front();
  EXPECT_EQ(b.history_total,
            tool_count(places, "SELECT COUNT(*) FROM moz_places WHERE last_visit_date IS NOT NULL", scratch));
  EXPECT_EQ(b.cookies_total, tool_count(cookies, "SELECT COUNT(*) FROM moz_cookies", scratch));
  // ltrim drops leading dots, so a host with and without a leading dot counts as one domain.
  EXPECT_EQ(b.cookies_unique_domains,
            tool_count(cookies, "SELECT COUNT(DISTINCT ltrim(host, '.')) FROM moz_cookies", scratch));
  // Only hosts ending in doubleclick.net count as trackers here, and the doubleclick page
  // guarantees at least one.
  EXPECT_EQ(b.cookies_third_party_estimate,
            tool_count(cookies, "SELECT COUNT(*) FROM moz_cookies WHERE host LIKE '%doubleclick.net'", scratch));
  EXPECT_GE(b.cookies_third_party_estimate, 1u);
  // Search-bar rows are left out because they are reported as searches instead.
  EXPECT_EQ(b.autofill_entries,
            tool_count(forms, "SELECT COUNT(*) FROM moz_formhistory WHERE fieldname <> 'searchbar-history'", scratch));
  EXPECT_EQ(b.autofill_entries, 2u);  // email and city
  // This release keeps its logins in logins.json beside an empty logins.db.
  const std::uint64_t in_db = fs::exists(profile / "logins.db")
                                  ? tool_count(profile / "logins.db",
                                               "SELECT (SELECT COUNT(*) FROM loginsL WHERE is_deleted = 0) + "
                                               "(SELECT COUNT(*) FROM loginsM WHERE is_overridden = 0)",
                                               scratch)
                                  : 0;
  // A positive count from logins.db wins; otherwise the size of the "logins" array in logins.json
  // is expected. The JSON is parsed without exceptions.
  const Json logins_json = Json::parse(fixtures::file_bytes(profile / "logins.json"), nullptr, false);
  EXPECT_EQ(b.passwords_count, in_db > 0 ? in_db : logins_json.value("logins", Json::array()).size());
  EXPECT_EQ(b.passwords_count, 2u);
  // Compared as a set, so the order of recent_searches does not matter; two come from result pages
  // and one from the search bar.
  std::set<std::string> queries;
  for (const auto& s : b.recent_searches) queries.insert(s.query);
  EXPECT_EQ(queries, (std::set<std::string>{"rash on arm", "cheap flights", "tax advice"}));
  // What counting the Firefox stores does to a Firefox-only user's score:
  // the same record with only its history figures, as it was read before.
  BrowserScan history_only = b;
  // Zeroes every cookie, tracker, login and form figure, so the two records differ only in what
  // the Firefox stores add.
  history_only.cookies_total = history_only.cookies_unique_domains = history_only.cookies_third_party_estimate = 0;
  history_only.top_trackers.clear();
  history_only.passwords_count = history_only.autofill_entries = 0;
  // Each record goes into its own fresh MultiScan, so the two scores are computed apart. The score
  // with the stores counted must come out lower.
  MultiScan now, before;
  add_record(now, b, bus);
  add_record(before, history_only, bus);
  const int score_now = compute_privacy_score(now), score_before = compute_privacy_score(before);
  std::cout << "[ figures  ] Firefox-only score " << score_before << " -> " << score_now << " (cookies "
            << b.cookies_total << ", tracker cookies " << b.cookies_third_party_estimate << ", logins "
            << b.passwords_count << ", form entries " << b.autofill_entries << ")\n";
  EXPECT_LT(score_now, score_before);
  EXPECT_TRUE(home.tmp_entries().empty());
}

}  // namespace
}  // namespace cw::inventory
