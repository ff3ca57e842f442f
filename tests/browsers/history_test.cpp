// The one history reader: newest first within a row limit, the same entry
// shape for every engine, the inventory's whole-rows rule, and the Firefox
// profile rule.
#include "browsers/history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/snapshot.h"
#include "fixtures/browser_fixtures.h"

namespace cw::browsers {
namespace {

using namespace cw::fixtures;

constexpr std::int64_t T0 = 1'700'000'000;

std::vector<HistoryEntry> read_all(const HistoryStore& store, HistoryRead read) {
  std::vector<HistoryEntry> out;
  EXPECT_EQ(read_history(store, read, "cw_test_", "h", [&](HistoryEntry&& e) {
              out.push_back(std::move(e));
              return true;
            }),
            std::nullopt);
  return out;
}

TEST(HistoryReader, ChromiumNewestFirstWithinTheLimitAndTheWholeRowsRule) {
  FixtureHome home;
  const fs::path file = home.home() / "History";
  {
    auto db = create_chromium_history(file);
    add_chromium_url(db, {"https://old.test/", "Old", 1, chromium_time(T0)});
    add_chromium_url(db, {"https://new.test/", "New", 1, chromium_time(T0 + 20)});
    add_chromium_url(db, {"https://untitled.test/", std::nullopt, 1, chromium_time(T0 + 10)});
    add_chromium_url(db, {"https://never.test/", "Never", 1, 0});
  }
  const HistoryStore store{Engine::Chromium, file, "Chrome", "Default"};

  const auto all = read_all(store, {10});
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].url, "https://new.test/");
  EXPECT_EQ(all[0].unix_time, T0 + 20);
  EXPECT_EQ(all[0].browser, "Chrome");
  EXPECT_EQ(all[0].profile, "Default");
  EXPECT_EQ(all[1].title, "");  // a NULL title reads as ""
  EXPECT_EQ(all[3].unix_time, std::nullopt);  // time 0 is unknown

  const auto two = read_all(store, {2});
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1].url, "https://untitled.test/");

  // The inventory's rule drops the row without a stored title.
  const auto whole = read_all(store, {10, true});
  ASSERT_EQ(whole.size(), 3u);
  EXPECT_EQ(whole[1].url, "https://old.test/");
  EXPECT_TRUE(home.tmp_entries().empty());
}

TEST(HistoryReader, SafariAndFirefoxGiveTheSameShape) {
  FixtureHome home;
  const fs::path safari = home.home() / "History.db";
  {
    auto db = create_safari_history(safari);
    const auto item = add_safari_item(db, "https://s.test/", 2);
    add_safari_visit(db, item, safari_time(T0), "First");
    add_safari_visit(db, item, safari_time(T0 + 5));
  }
  const auto s = read_all({Engine::Safari, safari, "Safari", ""}, {10});
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].unix_time, T0 + 5);
  EXPECT_EQ(s[0].title, "");
  EXPECT_EQ(s[1].title, "First");

  const fs::path places = home.home() / "p" / "places.sqlite";
  {
    auto db = create_firefox_places(places);
    add_firefox_place(db, {"https://f.test/", "F", 1, firefox_time(T0)});
    add_firefox_place(db, {"place:bookmarks", "Never visited", 0, std::nullopt});
  }
  const auto f = read_all({Engine::Firefox, places, "Firefox", "p"}, {10});
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].url, "https://f.test/");
  EXPECT_EQ(f[0].unix_time, T0);

  // A missing store reads nothing and says so.
  const auto missing = read_history({Engine::Firefox, home.home() / "none.sqlite", "Firefox", ""}, {10}, "cw_test_",
                                    "h", [](HistoryEntry&&) { return true; });
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->step, StoreStep::Snapshot);
  EXPECT_TRUE(home.tmp_entries().empty());
}

TEST(HistoryReader, VisitorStopsTheRead) {
  FixtureHome home;
  const fs::path file = home.home() / "History";
  {
    auto db = create_chromium_history(file);
    for (int i = 0; i < 5; ++i) add_chromium_url(db, {"https://" + std::to_string(i) + ".test/", "t", 1, chromium_time(T0 + i)});
  }
  int seen = 0;
  EXPECT_EQ(read_history({Engine::Chromium, file, "Chrome", ""}, {100}, "cw_test_", "h",
                         [&](HistoryEntry&&) { return ++seen < 2; }),
            std::nullopt);
  EXPECT_EQ(seen, 2);
}

// A damaged store is not an empty one: the read says which step failed and
// SQLite's error, for each engine's store.
TEST(HistoryReader, DamagedStoreReportsTheReadFailure) {
  for (const Engine engine : {Engine::Chromium, Engine::Safari, Engine::Firefox}) {
    for (const Damage how : ALL_DAMAGE) {
      SCOPED_TRACE(std::string(damage_name(how)) + " engine " + std::to_string(static_cast<int>(engine)));
      FixtureHome home;
      const fs::path file = home.home() / "store.db";
      {
        auto db = engine == Engine::Chromium ? create_chromium_history(file)
                  : engine == Engine::Safari ? create_safari_history(file)
                                             : create_firefox_places(file);
        db.begin();
        for (int i = 0; i < 2000; ++i) {
          const std::string url = "https://" + std::to_string(i) + ".test/";
          if (engine == Engine::Chromium) add_chromium_url(db, {url, "t", 1, chromium_time(T0 + i)});
          if (engine == Engine::Safari) add_safari_visit(db, add_safari_item(db, url, 1), safari_time(T0 + i));
          if (engine == Engine::Firefox) add_firefox_place(db, {url, "t", 1, firefox_time(T0 + i)});
        }
        db.commit();
      }
      damage_file(file, how, engine == Engine::Chromium ? "urls" : engine == Engine::Safari ? "history_visits" : "moz_places");
      std::size_t rows = 0;
      const auto failed = read_history({engine, file, "B", ""}, {100}, "cw_test_", "h", [&](HistoryEntry&&) {
        ++rows;
        return true;
      });
      ASSERT_TRUE(failed);
      EXPECT_EQ(failed->step, StoreStep::Read);
      EXPECT_TRUE(failed->error == "file is not a database" || failed->error == "database disk image is malformed")
          << failed->error;
      EXPECT_LE(rows, 100u);
      EXPECT_TRUE(home.tmp_entries().empty());
    }
  }
}

TEST(FirefoxProfiles, WithoutAProfileListEveryFolderWithPlacesInListingOrder) {
  FixtureHome home;
  const fs::path dir = home.home() / "Profiles";
  write_file(dir / "a.default" / "places.sqlite", "x");
  write_file(dir / "b.other" / "places.sqlite", "xyz");
  fs::create_directories(dir / "c.empty");
  // A profiles.ini naming no profile is no list.
  write_file(dir / "profiles.ini", "[General]");
  const auto profiles = firefox_profiles_in(dir);
  ASSERT_EQ(profiles.size(), 2u);
  EXPECT_TRUE(firefox_profiles_in(home.home() / "missing").empty());
}

}  // namespace
}  // namespace cw::browsers
