// Firefox's storage of an AI chat site, written by a real headless Firefox
// ESR over Marionette: a draft kept in local storage (long enough that
// Firefox compresses it) and a message in IndexedDB. The prompt scan finds
// both, attributed to the site as seen in Firefox.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "base/platform.h"
#include "browsers/catalog.h"
#include "fixtures/browser_fixtures.h"
#include "fixtures/headless_firefox.h"
#include "fixtures/program_runs.h"
#include "prompt_fixture.h"
#include "scans/prompt_scan/browser_traces.h"

namespace cw::prompt_scan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(RealFirefox, AiSiteLocalStorageAndIndexedDbAreJudged) {
  if (fixtures::under_sanitizer()) GTEST_SKIP() << "slow browser run skipped under sanitizers";
  if (::access(fixtures::FIREFOX_ESR, X_OK) != 0) GTEST_SKIP() << fixtures::FIREFOX_ESR << " is not installed";
  fixtures::FixtureHome home;
  const fixtures::UnsetEnv env({"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "MOZ_HEADLESS"});
  const fixtures::SelectedHome selected(platform::LINUX_LAYOUT, home.home());
  const fs::path log = home.root() / "firefox.log";

  fixtures::LoopbackSite site([](const fixtures::HttpRequest&) {
    fixtures::HttpAnswer a;
    a.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    a.body = "<html><head><title>Chat</title></head><body>chat</body></html>";
    return a;
  });
  ASSERT_GT(site.port(), 0);
  ASSERT_EQ(fixtures::run_program({fixtures::FIREFOX_ESR, "--headless", "-CreateProfile", "ai"}, 300s, log), 0)
      << fixtures::log_tail(log);
  const auto listed = browsers::installed_profiles(browsers::BrowserKind::Firefox);
  ASSERT_EQ(listed.size(), 1u);
  const fs::path profile = listed[0].folder;
  fixtures::write_file(profile / "user.js", fixtures::firefox_test_prefs({"chatgpt.com"}));
  const std::string draft = testing::THERAPY_PROMPT + ". " + std::string(600, ' ') + "thanks";
  {
    fixtures::HeadlessFirefox ff(profile, log, 120s);
    if (!ff.ok()) GTEST_SKIP() << "Firefox could not run here: " << ff.last_error() << "\n" << fixtures::log_tail(log);
    ASSERT_TRUE(ff.navigate("http://chatgpt.com:" + std::to_string(site.port()) + "/")) << ff.last_error();
    const auto stored = ff.execute(
        R"js(
        const [draft, message, done] = arguments;
        localStorage.setItem("composer-draft", JSON.stringify({ text: draft }));
        const open = indexedDB.open("chat", 1);
        open.onupgradeneeded = () => open.result.createObjectStore("messages", { keyPath: "id" });
        open.onsuccess = () => {
          const tx = open.result.transaction("messages", "readwrite");
          tx.objectStore("messages").put({ id: 1, role: "user", content: message });
          tx.oncomplete = () => done("ok");
          tx.onerror = () => done("error");
        };
        open.onerror = () => done("error");
        )js",
        Json::array({draft, testing::DEBT_PROMPT}), true);
    ASSERT_TRUE(stored.has_value()) << ff.last_error();
    ASSERT_EQ(*stored, "ok");
    ASSERT_TRUE(ff.quit(120s)) << fixtures::log_tail(log);
  }

  AiPromptScan scan;
  scan_browser_ai(scan, testing::far_deadline());
  bool in_local_storage = false, in_indexeddb = false;
  for (const auto& p : scan.flagged) {
    if (p.source == "firefox_ai_localstorage" && p.prompt.find("zoloft") != std::string::npos) {
      in_local_storage = true;
      EXPECT_EQ(p.source_label, "ChatGPT (web) via Firefox");
    }
    if (p.source == "firefox_ai_indexeddb" && p.prompt == testing::DEBT_PROMPT) in_indexeddb = true;
  }
  std::string files;
  for (const auto& e : fs::recursive_directory_iterator(profile / "storage" / "default"))
    files += e.path().lexically_relative(profile).string() + "\n";
  EXPECT_TRUE(in_local_storage) << files;
  EXPECT_TRUE(in_indexeddb) << files;
  EXPECT_TRUE(home.tmp_entries().empty());
}

}  // namespace
}  // namespace cw::prompt_scan
