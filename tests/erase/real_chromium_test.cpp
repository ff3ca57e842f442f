// The erase on a profile written by a real headless chromium: history and
// cookies go except the kept site's cookies, and the browser then opens the
// erased profile again and closes cleanly, its stores sound.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "base/platform.h"
#include "erase/erase.h"
#include "fixtures/browser_fixtures.h"
#include "fixtures/headless_chromium.h"
#include "fixtures/program_runs.h"

namespace cw::erase {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string KEPT = "kept.test", OTHER = "other.test";

std::vector<std::string> column(const fs::path& db_file, const char* sql) {
  std::vector<std::string> out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(db_file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW) {
        const auto* t = sqlite3_column_text(st, 0);
        out.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
      }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

std::string tail_of(const fs::path& log) {
  const std::string text = fixtures::file_bytes(log);
  return text.size() > 3000 ? text.substr(text.size() - 3000) : text;
}

TEST(RealChromium, ErasedProfileKeepsOnlyTheKeptSiteAndOpensAgain) {
  if (!fixtures::chromium_installed()) GTEST_SKIP() << "chromium is not installed";
  fixtures::FixtureHome home;
  const fixtures::SelectedHome selected(platform::LINUX_LAYOUT, home.home());
  const fs::path user_data = home.home() / ".config/google-chrome";
  const fs::path profile = user_data / "Default";
  const fs::path log = home.root() / "chromium.log";

  std::atomic<bool> other_seen{false};
  int port = 0;
  fixtures::LoopbackSite site([&](const fixtures::HttpRequest& req) {
    fixtures::HttpAnswer a;
    a.headers = {{"Content-Type", "text/html; charset=utf-8"}, {"Cache-Control", "no-store"}};
    const bool kept = req.host.rfind(KEPT, 0) == 0;
    a.headers.emplace_back("Set-Cookie", std::string(kept ? "session" : "visitor") + "=1; Max-Age=86400; Path=/");
    if (req.path == "/favicon.ico") {
      a.status = 404;
      return a;
    }
    if (kept) {
      a.body = "<title>Kept</title><script>setTimeout(() => location.href = 'http://" + OTHER + ":" +
               std::to_string(port) + "/page', 300)</script>";
    } else {
      a.body = "<title>Other</title>";
      other_seen = true;
    }
    return a;
  });
  port = site.port();
  ASSERT_GT(port, 0);

  {
    auto args = fixtures::headless_args(user_data, {KEPT, OTHER});
    args.push_back("http://" + KEPT + ":" + std::to_string(port) + "/");
    fixtures::HeadlessChromium browser(home.root(), args, log);
    ASSERT_TRUE(browser.started());
    const auto alive = [&] { return browser.running(); };
    ASSERT_TRUE(fixtures::wait_until([&] { return other_seen.load(); }, alive, 180s)) << tail_of(log);
    // Closing flushes the history and the cookie jar.
    ASSERT_TRUE(browser.close_cleanly(60s)) << tail_of(log);
  }
  ASSERT_FALSE(column(profile / "History", "SELECT url FROM urls").empty()) << tail_of(log);
  const fs::path cookies = fs::exists(profile / "Network/Cookies") ? profile / "Network/Cookies" : profile / "Cookies";
  ASSERT_EQ(column(cookies, "SELECT host_key FROM cookies ORDER BY host_key"), (std::vector<std::string>{KEPT, OTHER}));

  Selection sel{true, true, true, false, false, false, {KEPT}};
  const auto report = erase_browser_data(
      Request{sel, false, {browsers::BrowserKind::Chrome}, [](std::string_view) { return false; }, nullptr});
  ASSERT_EQ(report.profiles.size(), 1u);
  EXPECT_EQ(report.profiles[0].outcome, Outcome::Erased) << report.profiles[0].message;
  EXPECT_GE(report.profiles[0].deleted[static_cast<std::size_t>(Category::History)].value_or(0), 1u);
  EXPECT_EQ(report.profiles[0].deleted[static_cast<std::size_t>(Category::CookiesFirstParty)], 1u);
  EXPECT_TRUE(column(profile / "History", "SELECT url FROM urls").empty());
  EXPECT_TRUE(column(profile / "History", "SELECT id FROM visits").empty());

  // The browser opens the erased profile and closes it cleanly.
  {
    auto args = fixtures::headless_args(user_data, {});
    args.push_back("about:blank");
    fixtures::HeadlessChromium browser(home.root(), args, log);
    ASSERT_TRUE(browser.started());
    ASSERT_TRUE(browser.close_cleanly(120s)) << tail_of(log);
  }
  EXPECT_EQ(column(cookies, "SELECT host_key FROM cookies"), std::vector<std::string>{KEPT});
  EXPECT_TRUE(column(profile / "History", "SELECT url FROM urls").empty());
  for (const auto& db : {profile / "History", cookies})
    EXPECT_EQ(column(db, "PRAGMA integrity_check"), std::vector<std::string>{"ok"}) << db;
  EXPECT_EQ(tail_of(log).find("Profile error"), std::string::npos) << tail_of(log);
}

}  // namespace
}  // namespace cw::erase
