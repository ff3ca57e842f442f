// Safari's and Firefox's history readers and the Firefox profile choice.
#include "scans/inventory/safari_firefox.h"

#include "browsers/catalog.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/platform.h"
#include "support/event_recorder.h"
#include "fixtures/browser_fixtures.h"

namespace cw::inventory {

using namespace cw::browsers;
namespace {

using namespace cw::fixtures;
using testing::EventRecorder;

constexpr std::int64_t T0 = 1600000000;

fs::path safari_file() { return *browsers::data_location(browsers::BrowserKind::Safari); }
fs::path firefox_profiles() { return (*browsers::data_location(browsers::BrowserKind::Firefox) / "Profiles"); }

TEST(Safari, NotInstalledWithoutHistoryFile) {
  FixtureHome home;
  fs::create_directories(safari_file().parent_path());
  EventBus bus;
  EventRecorder rec(bus);
  EXPECT_EQ(dump_json(to_json(scan_safari(bus))), dump_json(to_json(not_installed("Safari"))));
  EXPECT_TRUE(rec.events().empty());
}

TEST(Safari, CountsVisitsSitesAndRecentVisits) {
  FixtureHome home;
  {
    auto db = create_safari_history(safari_file());
    const auto often = add_safari_item(db, "https://www.often.test/page", 5);
    for (int i = 0; i < 5; ++i) add_safari_visit(db, often, safari_time(T0 + i * 1000), "Often");
    const auto once = add_safari_item(db, "http://once.test/", 1);
    add_safari_visit(db, once, safari_time(T0 + 3 * 31557600.0), std::nullopt);  // no title
    add_safari_item(db, "https://never.test/", 0);  // an item without visits
  }
  EventBus bus;
  EventRecorder rec(bus);
  const BrowserScan b = scan_safari(bus);
  EXPECT_EQ(rec.lines(), (std::vector<std::string>{
                             R"({"stage":"browsers","status":"active","label":"Safari","path":"History database"})"}));
  EXPECT_TRUE(b.installed);
  EXPECT_EQ(b.profile_path, safari_file().parent_path().string());
  EXPECT_EQ(b.history_total, 6u);  // every visit counts
  EXPECT_EQ(b.history_oldest_unix, T0);
  EXPECT_EQ(b.history_newest_unix, T0 + 3 * 31557600);
  EXPECT_DOUBLE_EQ(*b.history_years_span, 3.0);
  EXPECT_EQ(dump_json(to_json(b)["top_sites"]),
            R"([{"host":"often.test","visit_count":5,"site":"often.test","sensitive":false},{"host":"once.test","visit_count":1,"site":"once.test","sensitive":false},)"
            R"({"host":"never.test","visit_count":0,"site":"never.test","sensitive":false}])");
  ASSERT_EQ(b.recent_visits.size(), 6u);
  EXPECT_EQ(b.recent_visits[0].url, "http://once.test/");
  EXPECT_EQ(b.recent_visits[0].title, "");
  EXPECT_EQ(b.recent_visits[0].last_visit_unix, T0 + 3 * 31557600);
  EXPECT_EQ(b.recent_visits[1].title, "Often");
  EXPECT_TRUE(b.recent_searches.empty());
  EXPECT_EQ(b.cookies_total, 0u);
  EXPECT_TRUE(b.warnings.empty());
  EXPECT_TRUE(home.tmp_entries().empty());
}

// A running browser's newest writes, still only in History.db-wal, count
// too; the store's files are left exactly as they were.
TEST(Safari, RunningBrowserWithWritesStillInItsLogShowsThemToo) {
  FixtureHome home;
  auto db = create_safari_history(safari_file());
  const auto item = add_safari_item(db, "https://saved.test/", 1);
  add_safari_visit(db, item, safari_time(T0), "Saved");
  db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
  db.exec("PRAGMA wal_autocheckpoint=0");
  // Still open, like a running browser: these rows live only in History.db-wal.
  const auto pending = add_safari_item(db, "https://pending.test/", 1);
  add_safari_visit(db, pending, safari_time(T0 + 10), "Pending");
  const fs::path wal = safari_file().string() + "-wal";
  ASSERT_TRUE(fs::exists(wal));
  const std::string main_before = file_bytes(safari_file()), wal_before = file_bytes(wal);

  EventBus bus;
  const BrowserScan b = scan_safari(bus);
  EXPECT_EQ(b.history_total, 2u);
  ASSERT_EQ(b.recent_visits.size(), 2u);
  EXPECT_EQ(b.recent_visits[0].title, "Pending");
  EXPECT_EQ(b.recent_visits[1].title, "Saved");
  EXPECT_EQ(file_bytes(safari_file()), main_before);
  EXPECT_EQ(file_bytes(wal), wal_before);
  EXPECT_TRUE(home.tmp_entries().empty());  // no copy, and no -wal or -shm of it
  EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM history_visits"), 2);  // the browser is undisturbed
}

TEST(Safari, DamagedStoreIsInstalledWithZerosAndNamedInAWarning) {
  FixtureHome home;
  write_file(safari_file(), "bplist00 definitely not sqlite");
  EventBus bus;
  const BrowserScan b = scan_safari(bus);
  EXPECT_TRUE(b.installed);
  EXPECT_EQ(b.history_total, 0u);
  EXPECT_EQ(b.warnings, std::vector<std::string>{"read History.db: file is not a database"});
  EXPECT_TRUE(home.tmp_entries().empty());
}

TEST(Firefox, CountsPlacesOnceAndReadsRecentVisits) {
  FixtureHome home;
  {
    auto db = create_firefox_places(firefox_profiles() / "abcd.default-release" / "places.sqlite");
    add_firefox_place(db, {"https://www.often.test/", "Often", 5, firefox_time(T0 + 50)});
    add_firefox_place(db, {"https://often.test/other", std::nullopt, 2, firefox_time(T0)});
    add_firefox_place(db, {"place:sort=8", "A bookmark query", 0, std::nullopt});  // never visited
  }
  EventBus bus;
  EventRecorder rec(bus);
  const BrowserScan b = scan_firefox(bus);
  EXPECT_EQ(rec.lines(), (std::vector<std::string>{
                             R"x({"stage":"browsers","status":"active","label":"Firefox","path":"places.sqlite (history)"})x"}));
  EXPECT_TRUE(b.installed);
  EXPECT_EQ(b.profile_path, (firefox_profiles() / "abcd.default-release").string());
  EXPECT_EQ(b.history_total, 2u);
  EXPECT_EQ(b.history_oldest_unix, T0);
  EXPECT_EQ(b.history_newest_unix, T0 + 50);
  EXPECT_DOUBLE_EQ(*b.history_years_span, 0.0);
  EXPECT_EQ(dump_json(to_json(b)["top_sites"]),
            R"([{"host":"often.test","visit_count":7,"site":"often.test","sensitive":false},{"host":"place:sort=8","visit_count":0,"site":"place:sort=8","sensitive":false}])");
  ASSERT_EQ(b.recent_visits.size(), 2u);
  EXPECT_EQ(b.recent_visits[1].url, "https://often.test/other");
  EXPECT_EQ(b.recent_visits[1].title, "");
}

TEST(Firefox, EveryProfileIsReadAndSummed) {
  FixtureHome home;
  const fs::path dir = firefox_profiles();
  // Passed over: a plain file, a profile without places.sqlite, a folder
  // named places.sqlite, a dangling link.
  write_file(dir / "stray.txt", std::string(100, 'x'));
  fs::create_directories(dir / "empty.profile");
  fs::create_directories(dir / "odd.profile" / "places.sqlite");
  fs::create_directories(dir / "dangling.profile");
  fs::create_symlink(dir / "nowhere.sqlite", dir / "dangling.profile" / "places.sqlite");
  {
    auto a = create_firefox_places(dir / "a.profile" / "places.sqlite");
    add_firefox_place(a, {"https://shared.test/1", "One", 3, firefox_time(T0 + 100)});
    add_firefox_place(a, {"https://only-a.test/", "A", 1, firefox_time(T0)});
    auto b = create_firefox_places(dir / "b.profile" / "places.sqlite");
    add_firefox_place(b, {"https://shared.test/2", "Two", 4, firefox_time(T0 + 900)});
    add_firefox_place(b, {"https://only-b.test/", "B", 2, firefox_time(T0 + 40)});
  }
  EventBus bus;
  const BrowserScan b = scan_firefox(bus);
  EXPECT_TRUE(b.installed);
  std::vector<std::string> sorted = b.profiles;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::string>{"a.profile", "b.profile"}));
  EXPECT_EQ(b.history_total, 4u);
  EXPECT_EQ(b.history_oldest_unix, T0);
  EXPECT_EQ(b.history_newest_unix, T0 + 900);
  // Top sites are merged by host across profiles.
  ASSERT_EQ(b.top_sites.size(), 3u);
  EXPECT_EQ(b.top_sites[0].host, "shared.test");
  EXPECT_EQ(b.top_sites[0].visit_count, 7u);
  // Recent visits: newest first across profiles.
  ASSERT_EQ(b.recent_visits.size(), 4u);
  EXPECT_EQ(b.recent_visits[0].url, "https://shared.test/2");
  EXPECT_EQ(b.recent_visits[1].url, "https://shared.test/1");
  EXPECT_EQ(b.recent_visits[2].url, "https://only-b.test/");
  EXPECT_EQ(b.recent_visits[3].url, "https://only-a.test/");
  EXPECT_TRUE(home.tmp_entries().empty());
}

TEST(Firefox, NoCandidateMeansNotInstalled) {
  FixtureHome home;
  fs::create_directories(firefox_profiles() / "x.default");
  EventBus bus;
  EventRecorder rec(bus);
  EXPECT_FALSE(scan_firefox(bus).installed);
  EXPECT_TRUE(rec.events().empty());
}

}  // namespace
}  // namespace cw::inventory
