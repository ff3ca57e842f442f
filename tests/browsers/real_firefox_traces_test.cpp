// The kept stores of a profile written by a real headless Firefox ESR driven
// over Marionette: a search, a download, a site icon, a tab closed, and a tab
// left open with text typed into a textarea at shutdown. The session store,
// favicons.sqlite and the downloads of places.sqlite must show each.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/platform.h"
#include "browsers/catalog.h"
#include "browsers/traces.h"
#include "decoders/mozlz4.h"
#include "fixtures/browser_fixtures.h"
#include "fixtures/headless_firefox.h"
#include "fixtures/program_runs.h"

namespace cw::browsers {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const TraceStore* find(const std::vector<TraceStore>& stores, std::string_view label) {
  for (const auto& s : stores)
    if (s.store == label) return &s;
  return nullptr;
}

// A 1x1 PNG.
const std::string PNG = std::string(
    "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89\0\0\0\rIDATx\x9c"
    "c\xf8\xff\xff?\0\x05\xfe\x02\xfe\xa7\x35\x81\x84\0\0\0\0IEND\xae" "B`\x82",
    70);

constexpr const char* DRAFT = "I have been feeling depressed since the divorce and I cannot sleep at night";

TEST(RealFirefox, SessionIconsAndDownloadsOutliveTheVisit) {
  if (fixtures::under_sanitizer()) GTEST_SKIP() << "slow browser run skipped under sanitizers";
  if (::access(fixtures::FIREFOX_ESR, X_OK) != 0) GTEST_SKIP() << fixtures::FIREFOX_ESR << " is not installed";

  fixtures::FixtureHome home;
  const fixtures::UnsetEnv env({"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "MOZ_HEADLESS"});
  const fixtures::SelectedHome selected(platform::LINUX_LAYOUT, home.home());
  const fs::path log = home.root() / "firefox.log";
  const fs::path downloads = home.home() / "Downloads";
  fs::create_directories(downloads);

  fixtures::LoopbackSite site([](const fixtures::HttpRequest& req) {
    fixtures::HttpAnswer a;
    const std::string host = req.host.substr(0, req.host.find(':'));
    if (req.path == "/favicon.ico") {
      a.headers = {{"Content-Type", "image/png"}};
      a.body = PNG;
      return a;
    }
    if (req.path == "/lab-results.pdf") {
      a.headers = {{"Content-Type", "application/pdf"},
                   {"Content-Disposition", "attachment; filename=\"lab-results.pdf\""}};
      a.body = "%PDF-1.4\n%%EOF\n";
      return a;
    }
    a.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    const std::string title = req.path == "/new" ? "New chat" : req.path == "/book" ? "Book a test" : "Page " + req.path;
    a.body = "<html><head><title>" + title + "</title><link rel=\"icon\" href=\"/favicon.ico\"></head><body>" +
             (req.path == "/new" ? "<textarea id=\"prompt\"></textarea>" : "hello") + "</body></html>";
    return a;
  });
  ASSERT_GT(site.port(), 0);
  const auto url = [&](const std::string& host, const std::string& path) {
    return "http://" + host + ":" + std::to_string(site.port()) + path;
  };

  ASSERT_EQ(fixtures::run_program({fixtures::FIREFOX_ESR, "--headless", "-CreateProfile", "traces"}, 300s, log), 0)
      << fixtures::log_tail(log);
  const auto listed = installed_profiles(BrowserKind::Firefox);
  ASSERT_EQ(listed.size(), 1u) << fixtures::log_tail(log);
  const fs::path profile = listed[0].folder;
  fixtures::write_file(profile / "user.js",
                       fixtures::firefox_test_prefs({"chat.test", "clinic.test", "files.test", "www.google.com"}) +
                           "user_pref(\"browser.download.folderList\", 2);\n"
                           "user_pref(\"browser.download.dir\", \"" + downloads.string() + "\");\n"
                           "user_pref(\"browser.sessionstore.interval\", 500);\n");
  {
    fixtures::HeadlessFirefox ff(profile, log, 120s);
    if (!ff.ok()) GTEST_SKIP() << "Firefox could not run here: " << ff.last_error() << "\n" << fixtures::log_tail(log);
    ASSERT_TRUE(ff.navigate(url("www.google.com", "/search?q=lab+results+meaning"))) << ff.last_error();
    ASSERT_TRUE(ff.navigate(url("clinic.test", "/results"))) << ff.last_error();
    // The download: a link the page clicks, saved to the download folder.
    ASSERT_TRUE(ff.execute("const a = document.createElement('a'); a.href = '/lab-results.pdf'; "
                           "document.body.appendChild(a); a.click();")
                    .has_value())
        << ff.last_error();
    ASSERT_TRUE(fixtures::wait_until([&] { return fs::exists(downloads / "lab-results.pdf"); },
                                     [&] { return ff.running(); }, 60s))
        << fixtures::log_tail(log);

    // A tab opened and closed again.
    const auto first = ff.command("WebDriver:GetWindowHandle", Json::object());
    ASSERT_TRUE(first.has_value()) << ff.last_error();
    const std::string first_handle = first->value("value", std::string());
    auto open_tab = [&]() -> std::string {
      auto t = ff.command("WebDriver:NewWindow", Json{{"type", "tab"}});
      if (!t) return {};
      const std::string handle = t->value("handle", std::string());
      ff.command("WebDriver:SwitchToWindow", Json{{"handle", handle}, {"focus", true}});
      return handle;
    };
    ASSERT_FALSE(open_tab().empty()) << ff.last_error();
    ASSERT_TRUE(ff.navigate(url("clinic.test", "/book"))) << ff.last_error();
    ASSERT_TRUE(ff.command("WebDriver:CloseWindow", Json::object()).has_value()) << ff.last_error();
    ff.command("WebDriver:SwitchToWindow", Json{{"handle", first_handle}, {"focus", true}});

    // A tab left open with text typed into its textarea, never sent.
    ASSERT_FALSE(open_tab().empty()) << ff.last_error();
    ASSERT_TRUE(ff.navigate(url("chat.test", "/new"))) << ff.last_error();
    ASSERT_TRUE(ff.type_into("#prompt", DRAFT)) << ff.last_error();
    ASSERT_TRUE(ff.quit(120s)) << fixtures::log_tail(log);
  }

  const auto stores = read_trace_stores(Engine::Firefox, profile);
  std::string labels;
  for (const auto& s : stores) labels += std::string(s.store) + (s.warning ? " (" + *s.warning + ")" : "") + "; ";

  const auto* sessions = find(stores, TRACE_SESSIONS);
  ASSERT_NE(sessions, nullptr) << labels;
  EXPECT_FALSE(sessions->warning.has_value()) << *sessions->warning;
  bool draft = false;
  for (const auto& t : sessions->typed)
    if (t.text == DRAFT && t.url == url("chat.test", "/new")) draft = true;
  EXPECT_TRUE(draft) << sessions->typed.size();
  // The closed tab is in the session file Firefox wrote (its closed-tab
  // list), so it is among the pages counted.
  const auto session = decoders::decode_mozlz4(fixtures::file_bytes(profile / "sessionstore.jsonlz4"));
  ASSERT_TRUE(session.ok) << session.error;
  EXPECT_NE(session.value.find("\"_closedTabs\":[{"), std::string::npos);
  EXPECT_NE(session.value.find("Book a test"), std::string::npos);
  // The result page, the two clinic pages, the chat page and the new tab.
  EXPECT_GE(sessions->entries, 5u);

  const auto* dl = find(stores, TRACE_DOWNLOADS);
  ASSERT_NE(dl, nullptr) << labels;
  EXPECT_EQ(dl->entries, 1u);
  ASSERT_FALSE(dl->samples.empty());
  EXPECT_EQ(dl->samples[0].text, "lab-results.pdf");

  const auto* icons = find(stores, TRACE_ICONS);
  ASSERT_NE(icons, nullptr) << labels;
  EXPECT_GE(icons->entries, 1u);
  EXPECT_TRUE(home.tmp_entries().empty());
}

}  // namespace
}  // namespace cw::browsers
