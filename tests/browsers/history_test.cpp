// The one history reader: newest first within a row limit, the same entry
// shape for every engine, the inventory's whole-rows rule, and the Firefox
// profile rule.
#include "browsers/history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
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
  EXPECT_TRUE(read_history(store, read, "cw_test_", "h", [&](HistoryEntry&& e) {
                out.push_back(std::move(e));
                return true;
              }).ok);
  return out;
}

// The urls of a read, in order.
std::vector<std::string> urls_of(const std::vector<HistoryEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.url + " " + e.title);
  return out;
}

// With a shared set, a store is copied and sorted once for its expected
// readers; each still gets exactly what its own read gives, also a reader
// the set did not expect after the rows the others no longer need were let
// go, and a reader after every expected one was served.
TEST(HistoryReader, SharedRowsGiveEachReaderItsOwnRead) {
  FixtureHome home;
  const fs::path file = home.home() / "History";
  {
    auto db = create_chromium_history(file);
    db.begin();
    for (int i = 0; i < 300; ++i)
      add_chromium_url(db, {"https://site.test/" + std::to_string(i),
                            i % 3 == 0 ? std::nullopt : std::optional<std::string>("T" + std::to_string(i)), 1,
                            chromium_time(T0 + i / 3)});  // three rows per second: ties
    db.commit();
  }
  const HistoryStore store{Engine::Chromium, file, "Chrome", "Default"};
  std::map<std::pair<std::uint64_t, bool>, std::vector<std::string>> alone;
  for (const std::uint64_t limit : {5u, 50u, 200u})
    for (const bool whole : {false, true}) alone[{limit, whole}] = urls_of(read_all(store, {limit, whole}));

  const std::uint64_t copies_before = snapshots_made();
  {
    SharedSnapshots copies;
    SharedHistoryRows rows({200, 5, 5}, std::chrono::steady_clock::now() + std::chrono::minutes(1));
    EXPECT_EQ(urls_of(read_all(store, {200})), alone.at({200, false}));  // reads 200, keeps 5 for the two to come
    EXPECT_EQ(urls_of(read_all(store, {50})), alone.at({50, false}));    // not expected: reads the store itself
    EXPECT_EQ(urls_of(read_all(store, {5, true})), alone.at({5, true}));
    EXPECT_EQ(urls_of(read_all(store, {5})), alone.at({5, false}));
    EXPECT_EQ(urls_of(read_all(store, {200, true})), alone.at({200, true}));  // after the last expected one
    EXPECT_EQ(snapshots_made() - copies_before, 1u);
  }
  EXPECT_TRUE(home.tmp_entries().empty());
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

TEST(HistoryReader, HugeTitlesAddressesAndSearchTermsAreCutWhereTheyAreRead) {
  FixtureHome home;
  const fs::path file = home.home() / "History";
  // A title, an address and a search term of 4 MiB (the cut lands inside a
  // two-byte character), beside a row short enough to be read as stored.
  std::string huge_title_utf8 = std::string(279, 'a');
  while (huge_title_utf8.size() < (std::size_t{4} << 20)) huge_title_utf8 += "\u00e9";
  const std::string huge_url = "https://long.test/" + std::string(std::size_t{4} << 20, 'q');
  const std::string short_title(MAX_READ_TITLE_BYTES, 't');
  {
    auto db = create_chromium_history(file);
    const auto id = add_chromium_url(db, {huge_url, huge_title_utf8, 1, chromium_time(T0 + 3)});
    add_chromium_url(db, {"https://short.test/", short_title, 1, chromium_time(T0 + 2)});
    add_chromium_search(db, id, huge_title_utf8);
    add_chromium_search(db, id, "a short term");
  }
  const HistoryStore store{Engine::Chromium, file, "Chrome", "Default"};
  const auto all = read_all(store, {10});
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].title, std::string(279, 'a') + "\u2026");  // never half a character
  EXPECT_EQ(all[0].url, huge_url.substr(0, MAX_READ_URL_BYTES) + "\u2026");
  EXPECT_EQ(all[1].title, short_title);  // exactly at the bound: as stored
  EXPECT_EQ(all[1].url, "https://short.test/");

  const Snapshot snap(file, "cw_test_");
  ASSERT_TRUE(snap.ok());
  std::vector<std::string> terms;
  read_recent_searches(snap.db(), [&](std::string&& term, std::optional<std::int64_t>) { terms.push_back(term); });
  std::sort(terms.begin(), terms.end());
  EXPECT_EQ(terms, (std::vector<std::string>{"a short term", std::string(279, 'a') + "\u2026"}));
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
  ASSERT_FALSE(missing.ok);
  EXPECT_EQ(missing.error.step, StoreStep::Snapshot);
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
  EXPECT_TRUE(read_history({Engine::Chromium, file, "Chrome", ""}, {100}, "cw_test_", "h",
                           [&](HistoryEntry&&) { return ++seen < 2; })
                  .ok);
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
      ASSERT_FALSE(failed.ok);
      EXPECT_EQ(failed.error.step, StoreStep::Read);
      EXPECT_TRUE(failed.error.error == "file is not a database" || failed.error.error == "database disk image is malformed")
          << failed.error.error;
      EXPECT_LE(rows, 100u);
      EXPECT_TRUE(home.tmp_entries().empty());
    }
  }
}

// Every file in `folder` with its bytes (to show a folder was left as it was).
std::map<std::string, std::string> folder_bytes(const fs::path& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out[e.path().filename().string()] = file_bytes(e.path());
  return out;
}

// A running browser's history in WAL mode: its newest visits are only in the
// "-wal" (no checkpoint yet). The files are copied while the writer is still
// open, as a scan finds them; the read sees every visit and leaves the
// store's folder byte for byte as it was, with or without the "-shm".
TEST(HistoryReader, WalModeStoreIsReadWithItsNewestVisits) {
  for (const bool with_shm : {false, true}) {
    SCOPED_TRACE(with_shm ? "with -shm" : "without -shm");
    FixtureHome home;
    const fs::path live = home.root() / "live" / "History";
    fs::create_directories(live.parent_path());
    const fs::path store_dir = home.home() / "Default";
    fs::create_directories(store_dir);
    {
      auto db = create_chromium_history(live);
      ASSERT_EQ(sqlite3_exec(db.get(), "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;", nullptr, nullptr,
                             nullptr),
                SQLITE_OK);
      for (int i = 0; i < 50; ++i)
        add_chromium_url(db, {"https://" + std::to_string(i) + ".test/", "t", 1, chromium_time(T0 + i)});
      ASSERT_GT(fs::file_size(live.string() + "-wal"), 0u);
      fs::copy_file(live, store_dir / "History");
      fs::copy_file(live.string() + "-wal", store_dir / "History-wal");
      if (with_shm) fs::copy_file(live.string() + "-shm", store_dir / "History-shm");
    }
    const auto before = folder_bytes(store_dir);
    const auto all = read_all({Engine::Chromium, store_dir / "History", "Chrome", "Default"}, {1000});
    ASSERT_EQ(all.size(), 50u);
    EXPECT_EQ(all[0].url, "https://49.test/");
    EXPECT_EQ(folder_bytes(store_dir), before);
    EXPECT_TRUE(home.tmp_entries().empty());
  }
}

// A hostile store whose history table is an endless recursive view: the read
// stops at its deadline, says so as a failed read, and leaves no copy.
TEST(HistoryReader, EndlessViewStopsAtTheDeadlineWithAWarning) {
  FixtureHome home;
  const fs::path file = home.home() / "History";
  {
    auto db = create_db(file,
                        "CREATE VIEW urls AS WITH RECURSIVE r(url, title, last_visit_time) AS "
                        "(SELECT 'https://a.test/', 't', 1 UNION ALL "
                        "SELECT url, title, last_visit_time + 1 FROM r) SELECT * FROM r;");
  }
  HistoryRead read{100};
  read.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  const HistoryStore store{Engine::Chromium, file, "Chrome", "Default"};
  const auto failed = read_history(store, read, "cw_test_", "h", [](HistoryEntry&&) { return true; });
  ASSERT_FALSE(failed.ok);
  EXPECT_EQ(failed.error.step, StoreStep::Read);
  const auto warning = history_warning(store, failed);
  ASSERT_TRUE(warning);
  EXPECT_EQ(warning->rfind("read Chrome Default/History: stopped at its time limit", 0), 0u) << *warning;
  EXPECT_TRUE(home.tmp_entries().empty());
}

// A copy that another connection still holds locked when the deadline comes
// reads nothing; that is named as a failed read, not taken for an empty store.
TEST(StoreDamage, CopyStillLockedAtTheDeadlineIsNamed) {
  FixtureHome home;
  const fs::path file = home.home() / "copy.db";
  auto writer = create_db(file, "CREATE TABLE t(x); INSERT INTO t VALUES (1), (2);");
  auto reader = open_ro(file, std::chrono::steady_clock::now() + std::chrono::milliseconds(200));
  ASSERT_TRUE(reader.ok) << reader.error;
  EXPECT_EQ(count_of(reader.value.get(), "SELECT count(*) FROM t"), 2u);
  EXPECT_EQ(damage_of(reader.value.get()), std::nullopt);

  writer.exec("BEGIN EXCLUSIVE");
  auto late = open_ro(file, std::chrono::steady_clock::now());
  ASSERT_TRUE(late.ok) << late.error;
  EXPECT_EQ(count_of(late.value.get(), "SELECT count(*) FROM t"), 0u);
  EXPECT_EQ(damage_of(late.value.get()), "still locked at its time limit");
  writer.exec("COMMIT");
}

}  // namespace
}  // namespace cw::browsers
