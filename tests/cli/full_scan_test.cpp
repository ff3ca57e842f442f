// The full scan copies each browser store once for all its parts, every part
// reads from that copy, and no copy outlives the scan.
#include "cli/full_scan.h"

#include <algorithm>
#include <tuple>
#include <vector>
#include <sstream>

#include <gtest/gtest.h>

#include "base/platform.h"
#include "base/snapshot.h"
#include "cli/report.h"
#include "fixtures/browser_fixtures.h"
#include "browsers/catalog.h"

namespace cw::cli {
namespace {

using platform::Loc;

TEST(FullScan, CopiesEachStoreOnceAndLeavesNoCopy) {
  fixtures::FixtureHome home;
  const fs::path chrome = (*browsers::data_location(browsers::BrowserKind::Chrome) / "Default");
  {
    auto h = fixtures::create_chromium_history(chrome / "History");
    fixtures::add_chromium_url(h, {"https://www.stake.com/casino", "Casino", 3, fixtures::chromium_time(1700000000)});
    fixtures::add_chromium_url(h, {"https://chatgpt.com/c/1", "I feel anxious", 1, fixtures::chromium_time(1700000100)});
    auto c = fixtures::create_chromium_cookies(chrome / "Cookies");
    fixtures::add_chromium_cookie(c, ".doubleclick.net");
    auto l = fixtures::create_chromium_login_data(chrome / "Login Data");
    fixtures::add_chromium_login(l, "https://bank.test/", "me");
    auto w = fixtures::create_chromium_web_data(chrome / "Web Data");
    fixtures::add_chromium_autofill(w, "email", "me@example.com");
    auto s = fixtures::create_safari_history(*browsers::data_location(browsers::BrowserKind::Safari));
    fixtures::add_safari_visit(s, fixtures::add_safari_item(s, "https://dating.test/", 1), fixtures::safari_time(1700000000));
  }
  constexpr std::uint64_t STORES = 5;  // four of the Chrome profile, Safari's history

  EventBus bus;
  TaskPool pool{2};
  commands::CommandContext ctx{bus, pool, {}};
  const std::uint64_t before = snapshots_made();
  // The report printed piece by piece while the parts finish is the whole
  // report printed at the end; each part is announced once, finished.
  std::ostringstream streamed;
  print_report_start(streamed);
  std::size_t printed = 0;
  // Call k sees exactly k parts finished: one call per part, as it ends.
  std::vector<std::size_t> finished_at_call;
  const FullScan scan = run_full_scan(ctx, [&](const FullScan& so_far) {
    finished_at_call.push_back(static_cast<std::size_t>(std::count(so_far.finished.begin(), so_far.finished.end(), true)));
    printed = print_finished_sections(streamed, so_far, printed);
  });
  EXPECT_EQ(finished_at_call, (std::vector<std::size_t>{1, 2, 3, 4, 5}));
  printed = print_finished_sections(streamed, scan, printed);
  EXPECT_EQ(printed, PART_COUNT);
  print_report_end(streamed);
  std::ostringstream whole;
  print_report(whole, scan);
  EXPECT_EQ(streamed.str(), whole.str());
  EXPECT_TRUE(scan.score.has_value());
  EXPECT_EQ(snapshots_made() - before, STORES);
  EXPECT_TRUE(home.tmp_entries().empty()) << "left: " << home.tmp_entries().front();

  // Every part read the shared copies.
  ASSERT_TRUE(scan.browsers.ok) << scan.browsers.error;
  ASSERT_TRUE(scan.history.ok) << scan.history.error;
  ASSERT_TRUE(scan.ai_prompts.ok) << scan.ai_prompts.error;
  EXPECT_EQ(scan.history.value.value("total_urls_scanned", 0), 3);
  for (const char* total : {"total_history", "total_cookies", "total_passwords", "total_autofill"})
    EXPECT_EQ(scan.browsers.value.value(total, 0), total == std::string_view("total_history") ? 3 : 1) << total;
}

// Each history store is read once for every part of a scan; every part still
// answers exactly as its command run alone does. The stores hold more rows
// than the prompt scan reads (so the parts take different numbers of the
// shared rows), times that tie, rows without a title and, in Firefox, places
// never visited.
TEST(FullScan, EachPartAnswersAsItsCommandAlone) {
  fixtures::FixtureHome home;
  const fs::path chrome = *browsers::data_location(browsers::BrowserKind::Chrome);
  for (const char* profile : {"Default", "Profile 1"}) {
    auto h = fixtures::create_chromium_history(chrome / profile / "History");
    h.begin();
    for (int i = 0; i < 6000; ++i) {
      const std::string n = std::to_string(i);
      const std::int64_t when = fixtures::chromium_time(1700000000 + i / 2);  // two rows per second
      switch (i % 4) {
        case 0: fixtures::add_chromium_url(h, {"https://chatgpt.com/c/" + n, "I feel anxious about my debt " + n, 1, when}); break;
        case 1: fixtures::add_chromium_url(h, {"https://www.stake.com/casino/" + n, "Casino " + n, 2, when}); break;
        case 2: fixtures::add_chromium_url(h, {"https://news.test/" + n, std::nullopt, 1, when}); break;
        default: fixtures::add_chromium_url(h, {"https://clinic.test/hiv-test/" + n, "HIV test " + n, 1, when}); break;
      }
    }
    h.commit();
  }
  {
    auto f = fixtures::create_firefox_places(*browsers::data_location(browsers::BrowserKind::Firefox) / "Profiles" / "x.default-release" /
                                             "places.sqlite");
    fixtures::add_firefox_place(f, {"https://poe.com/chat/1", "my divorce lawyer says", 1, fixtures::firefox_time(1700000000)});
    fixtures::add_firefox_place(f, {"https://dating.test/", std::nullopt, 4, std::nullopt});
    fixtures::add_firefox_place(f, {"https://rehab.test/", "Rehab", 2, fixtures::firefox_time(1700000000)});
    auto s = fixtures::create_safari_history(*browsers::data_location(browsers::BrowserKind::Safari));
    fixtures::add_safari_visit(s, fixtures::add_safari_item(s, "https://claude.ai/chat/1", 1),
                               fixtures::safari_time(1700000000), "am I pregnant");
  }

  EventBus bus;
  TaskPool pool{4};
  commands::CommandContext ctx{bus, pool, {}};
  const FullScan scan = run_full_scan(ctx);
  const Json top_n{{"topN", commands::DEFAULT_TOP_N}};
  for (const auto& [name, args, part] :
       {std::tuple{"scan_browsers", Json::object(), &scan.browsers}, std::tuple{"classify_history", top_n, &scan.history},
        std::tuple{"scan_ai_history", Json::object(), &scan.ai_history},
        std::tuple{"classify_ai_prompts", top_n, &scan.ai_prompts}}) {
    SCOPED_TRACE(name);
    const commands::CommandResult alone = commands::call_blocking(name, args, ctx);
    ASSERT_TRUE(alone.ok) << alone.error;
    ASSERT_TRUE(part->ok) << part->error;
    EXPECT_EQ(dump_json(part->value), dump_json(alone.value));
  }
  EXPECT_GT(scan.history.value.value("total_urls_scanned", 0), 12000);
  EXPECT_FALSE(scan.ai_prompts.value["flagged"].empty());
  EXPECT_TRUE(home.tmp_entries().empty()) << "left: " << home.tmp_entries().front();
}

}  // namespace
}  // namespace cw::cli
