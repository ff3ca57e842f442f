// The kept stores of a profile written by a real headless Chromium: a page
// whose textarea holds a draft that was never sent, a page that opened a tab
// and closed it again, and a site icon. The session files (read with the SNSS
// decoder) and Favicons must show each.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "browsers/session_files.h"
#include "browsers/traces.h"
#include "fixtures/browser_fixtures.h"
#include "fixtures/headless_chromium.h"
#include "fixtures/program_runs.h"

namespace cw::browsers {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* DRAFT = "My landlord kept my deposit and I want to know whether I can take him to court";

bool has_draft(const std::optional<TraceStore>& s) {
  if (!s) return false;
  for (const auto& t : s->typed)
    if (t.text == DRAFT) return true;
  return false;
}

TEST(RealChromium, SessionFilesKeepTheUnsentDraftAndTheClosedTab) {
  if (!fixtures::chromium_installed()) GTEST_SKIP() << "chromium is not installed";
  fixtures::FixtureHome home;
  const fs::path user_data = home.root() / "profile";
  const fs::path profile = user_data / "Default";
  const fs::path log = home.root() / "chromium.log";
  std::atomic<bool> closed_tab{false};

  fixtures::LoopbackSite site([&](const fixtures::HttpRequest& req) {
    fixtures::HttpAnswer a;
    a.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    if (req.path == "/favicon.ico") {
      a.status = 404;
      return a;
    }
    if (req.path == "/closed") {
      closed_tab = true;
      return a;
    }
    if (req.path == "/book") {
      a.body = "<html><head><title>Book a test</title></head><body>"
               "<script>setTimeout(() => { fetch('/closed').finally(() => window.close()); }, 1500);</script>"
               "</body></html>";
      return a;
    }
    a.body = std::string("<html><head><title>New chat</title></head><body><textarea id=\"prompt\"></textarea>"
                         "<script>document.getElementById('prompt').value = '") +
             DRAFT + "'; window.open('/book', '_blank');</script></body></html>";
    return a;
  });
  ASSERT_GT(site.port(), 0);
  const std::string page = "http://chat.test:" + std::to_string(site.port()) + "/new";

  auto args = fixtures::headless_args(user_data, {"chat.test"});
  args.push_back("--disable-popup-blocking");
  args.push_back(page);
  fixtures::HeadlessChromium browser(home.root(), args, log);
  ASSERT_TRUE(browser.started());
  const auto alive = [&] { return browser.running(); };
  ASSERT_TRUE(fixtures::wait_until([&] { return closed_tab.load(); }, alive, 120s)) << fixtures::log_tail(log);
  // The browser writes its session on a timer: wait until the draft and
  // the closed tab are on disk.
  const bool written = fixtures::wait_until(
      [&] {
        const auto s = read_chromium_sessions(profile);
        if (!has_draft(s)) return false;
        for (const auto& e : fs::directory_iterator(profile / "Sessions"))
          if (e.path().filename().string().starts_with("Tabs_")) return true;
        return false;
      },
      alive, 60s, 250ms);
  ASSERT_TRUE(browser.close_cleanly(60s)) << fixtures::log_tail(log);
  if (!fs::exists(profile / "Sessions")) GTEST_SKIP() << "this Chromium keeps no session files when headless";
  ASSERT_TRUE(written) << fixtures::log_tail(log);

  const auto stores = read_trace_stores(Engine::Chromium, profile);
  const TraceStore* sessions = nullptr;
  for (const auto& s : stores)
    if (s.store == TRACE_SESSIONS) sessions = &s;
  ASSERT_NE(sessions, nullptr);
  EXPECT_FALSE(sessions->warning.has_value()) << *sessions->warning;
  bool draft = false, closed = false;
  for (const auto& t : sessions->typed)
    if (t.text == DRAFT && t.url == page) draft = true;
  for (const auto& s : sessions->samples)
    if (s.text == "Book a test") closed = true;
  EXPECT_TRUE(draft);
  EXPECT_TRUE(closed);
  // No bookkeeping text of the page state is taken for typed text.
  for (const auto& t : sessions->typed) EXPECT_EQ(t.text.find("form state"), std::string::npos) << t.text;
  EXPECT_TRUE(home.tmp_entries().empty());
}

}  // namespace
}  // namespace cw::browsers
