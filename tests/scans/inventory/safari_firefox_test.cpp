// Safari's and Firefox's history readers and the Firefox profile choice.
#include "scans/inventory/safari_firefox.h"

#include "browsers/catalog.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/platform.h"
#include "support/event_recorder.h"
#include "fixtures/browser_fixtures.h"
#include "fixtures/browser_schemas.h"
#include "fixtures/program_runs.h"

namespace cw::inventory {

using namespace cw::browsers;
namespace {

using namespace cw::fixtures;
using testing::EventRecorder;

// Base Unix time in seconds for every fixture timestamp; the offsets below are seconds added to
// it.
constexpr std::int64_t T0 = 1600000000;

// Both helpers dereference the optional data location, so the catalog must know one for the
// browser under the current layout. Safari's is the history file itself, while Firefox's gets
// Profiles appended.
fs::path safari_file() { return *browsers::data_location(browsers::BrowserKind::Safari); }
fs::path firefox_profiles() { return (*browsers::data_location(browsers::BrowserKind::Firefox) / "Profiles"); }

// Only the folder exists, with no history file. The JSON must match the not_installed record field
// for field, and no progress event is sent.
TEST(Safari, NotInstalledWithoutHistoryFile) {
  FixtureHome home;
  fs::create_directories(safari_file().parent_path());
  EventBus bus;
  EventRecorder rec(bus);
  EXPECT_EQ(dump_json(to_json(scan_safari(bus))), dump_json(to_json(not_installed("Safari"))));
  EXPECT_TRUE(rec.events().empty());
}

// Six visits on three items: five to often.test from T0 to T0+4000, and one to once.test three
// years later (31557600 seconds is 365.25 days). history_total counts visits, not items, and the
// span is 3.0.
TEST(Safari, CountsVisitsSitesAndRecentVisits) {
  FixtureHome home;
  {
    auto db = create_safari_history(safari_file());
    const auto often = add_safari_item(db, "https://www.often.test/page", 5);
    for (int i = 0; i < 5; ++i) add_safari_visit(db, often, safari_time(T0 + i * 1000), "Often");
    const auto once = add_safari_item(db, "http://once.test/", 1);
    add_safari_visit(db, once, safari_time(T0 + 3 * 31557600.0), std::nullopt);  // no title
    // An item without visits still appears in top_sites, with a count of 0, after the others.
    add_safari_item(db, "https://never.test/", 0);  // an item without visits
  }
  EventBus bus;
  EventRecorder rec(bus);
  const BrowserScan b = scan_safari(bus);
  // Exactly one progress event, naming the store read.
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
  // Recent visits come newest first, one row per visit, and a missing title reads as an empty
  // string.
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
  // TRUNCATE moves the first rows into the main file and empties the log. With automatic
  // checkpoints off, the rows added next stay only in History.db-wal while this connection is
  // open.
  db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
  db.exec("PRAGMA wal_autocheckpoint=0");
  // Still open, like a running browser: these rows live only in History.db-wal.
  const auto pending = add_safari_item(db, "https://pending.test/", 1);
  add_safari_visit(db, pending, safari_time(T0 + 10), "Pending");
  const fs::path wal = safari_file().string() + "-wal";
  ASSERT_TRUE(fs::exists(wal));
  // Both files' bytes are kept so the test can show that the scan writes neither of them.
  const std::string main_before = file_bytes(safari_file()), wal_before = file_bytes(wal);

  EventBus bus;
  const BrowserScan b = scan_safari(bus);
  // A total of two shows that the scan read the log as well as the main file. Pending is 10
  // seconds newer, so it comes first.
  EXPECT_EQ(b.history_total, 2u);
  ASSERT_EQ(b.recent_visits.size(), 2u);
  EXPECT_EQ(b.recent_visits[0].title, "Pending");
  EXPECT_EQ(b.recent_visits[1].title, "Saved");
  EXPECT_EQ(file_bytes(safari_file()), main_before);
  EXPECT_EQ(file_bytes(wal), wal_before);
  EXPECT_TRUE(home.tmp_entries().empty());  // no copy, and no -wal or -shm of it
  EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM history_visits"), 2);  // the browser is undisturbed
}

// A file that exists but is not SQLite still marks Safari installed. Every figure stays at 0, and
// one warning holds the file name and SQLite's error message.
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

// history_total counts places with a last visit date (2), not their visit counts (5 + 2). The
// bookmark query has no visit date, so it counts toward neither the total nor the oldest date.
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
  // T0 and T0+50 are 50 seconds apart, yet the span must be exactly 0.0, not a tiny fraction of a
  // year.
  EXPECT_DOUBLE_EQ(*b.history_years_span, 0.0);
  EXPECT_EQ(dump_json(to_json(b)["top_sites"]),
            R"([{"host":"often.test","visit_count":7,"site":"often.test","sensitive":false},{"host":"place:sort=8","visit_count":0,"site":"place:sort=8","sensitive":false}])");
  ASSERT_EQ(b.recent_visits.size(), 2u);
  // The T0 visit is older than the T0+50 one, so it comes second, and its missing title reads as
  // an empty string.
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
  // A dangling link named places.sqlite must not make dangling.profile a profile.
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
  // The test does not rely on profile order, so the names are sorted before comparing.
  std::vector<std::string> sorted = b.profiles;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::string>{"a.profile", "b.profile"}));
  // One visited place per row across both profiles: 2 + 2.
  EXPECT_EQ(b.history_total, 4u);
  EXPECT_EQ(b.history_oldest_unix, T0);
  EXPECT_EQ(b.history_newest_unix, T0 + 900);
  // Top sites are merged by host across profiles.
  ASSERT_EQ(b.top_sites.size(), 3u);
  // shared.test sums its places from the two profiles, 3 + 4 = 7, and so leads.
  EXPECT_EQ(b.top_sites[0].host, "shared.test");
  EXPECT_EQ(b.top_sites[0].visit_count, 7u);
  // Recent visits: newest first across profiles.
  ASSERT_EQ(b.recent_visits.size(), 4u);
  // Ordered by last visit time (T0+900, T0+100, T0+40, then T0), which interleaves the two
  // profiles.
  EXPECT_EQ(b.recent_visits[0].url, "https://shared.test/2");
  EXPECT_EQ(b.recent_visits[1].url, "https://shared.test/1");
  EXPECT_EQ(b.recent_visits[2].url, "https://only-b.test/");
  EXPECT_EQ(b.recent_visits[3].url, "https://only-a.test/");
  EXPECT_TRUE(home.tmp_entries().empty());
}

// Each cookie is named c plus the table's current row count (c0, c1, ...), so names never repeat
// within one table and only the host varies.
void add_firefox_cookie(FixtureDb& db, const std::string& host) {
  db.run("INSERT INTO moz_cookies (name, value, host, path) VALUES (?1, 'v', ?2, '/')",
         {"c" + std::to_string(db.query_int("SELECT COUNT(*) FROM moz_cookies")), host});
}

// firstUsed and lastUsed both take last_used, and timesUsed is always 1.
void add_form_entry(FixtureDb& db, const std::string& field, const std::string& value, std::int64_t last_used) {
  db.run("INSERT INTO moz_formhistory (fieldname, value, timesUsed, firstUsed, lastUsed) VALUES (?1, ?2, 1, ?3, ?3)",
         {field, value, last_used});
}

// Builds an insert into loginsL or loginsM with a guid of the table name plus n, and puts flag
// into flag_column. loginsM rows also get server_modified = 1. For example, add_login(db,
// "loginsM", 3, "is_overridden", 0) inserts guid loginsM3 with server_modified 1 and is_overridden
// 0.
void add_login(FixtureDb& db, const char* table, int n, const char* flag_column, int flag) {
  db.run(std::string("INSERT INTO ") + table +
             " (origin, timeCreated, timePasswordChanged, guid, " +
             (std::string(table) == "loginsM" ? "server_modified, " : "") + flag_column + ") VALUES ('https://site.test', 1, 1, ?1, " +
             (std::string(table) == "loginsM" ? "1, " : "") + "?2)",
         {std::string(table) + std::to_string(n), flag});
}

// Cookies, trackers, logins, form entries and searches of a Firefox profile
// by the Chromium family's rules; the search bar's entries are searches, not
// form entries, and a search also visited as a result page is listed once.
TEST(Firefox, CountsCookiesLoginsFormsAndSearches) {
  FixtureHome home;
  const fs::path profile = firefox_profiles() / "abcd.default-release";
  {
    auto places = create_firefox_places(profile / "places.sqlite");
    add_firefox_place(places, {"https://www.google.com/search?q=rash+on+arm&client=firefox", "rash on arm", 1,
                               firefox_time(T0 + 10)});
    add_firefox_place(places, {"https://duckduckgo.com/?q=cheap+flights", "cheap flights", 1, firefox_time(T0 + 20)});
    add_firefox_place(places, {"https://shop.test/item?id=3", "Item", 1, firefox_time(T0 + 40)});
    auto cookies = create_db(profile / "cookies.sqlite", schema::FIREFOX_COOKIES);
    // Trimming leading dots leaves five cookies on three domains: doubleclick.net,
    // ad.doubleclick.net and example.test. The three doubleclick cookies make up the tracker
    // estimate.
    for (const char* host : {".doubleclick.net", "ad.doubleclick.net", ".ad.doubleclick.net", "example.test", ".example.test"})
      add_firefox_cookie(cookies, host);
    auto logins = create_db(profile / "logins.db", schema::FIREFOX_LOGINS_DB);
    // The logins counted are the loginsL row not deleted (loginsL1) plus the loginsM row not
    // overridden (loginsM3), giving 2.
    add_login(logins, "loginsL", 1, "is_deleted", 0);
    add_login(logins, "loginsL", 2, "is_deleted", 1);  // a tombstone
    add_login(logins, "loginsM", 3, "is_overridden", 0);
    add_login(logins, "loginsM", 4, "is_overridden", 1);  // a local edit stands for it
    auto forms = create_db(profile / "formhistory.sqlite", schema::FIREFOX_FORM_HISTORY);
    add_form_entry(forms, "email", "me@example.test", firefox_time(T0));
    add_form_entry(forms, "name", "Me", firefox_time(T0));
    add_form_entry(forms, "city", "Town", firefox_time(T0));
    // Search-bar rows are not form entries, so the three other fields make autofill_entries 3.
    add_form_entry(forms, "searchbar-history", "tax advice", firefox_time(T0 + 30));
    // "rash on arm" is also a result-page search at T0+10. It is listed once, with the later time,
    // T0+10.
    add_form_entry(forms, "searchbar-history", "rash on arm", firefox_time(T0 + 5));
  }
  // Beside a logins.db that holds logins, logins.json is not counted.
  write_file(profile / "logins.json", R"({"nextId":9,"logins":[{"id":1},{"id":2},{"id":3},{"id":4},{"id":5}]})");

  EventBus bus;
  EventRecorder rec(bus);
  const BrowserScan b = scan_firefox(bus);
  // One progress event per store read, in this order: history, cookies, logins, form data.
  EXPECT_EQ(rec.lines(), (std::vector<std::string>{
                             R"x({"stage":"browsers","status":"active","label":"Firefox","path":"places.sqlite (history)"})x",
                             R"({"stage":"browsers","status":"active","label":"Firefox","path":"Cookie jar"})",
                             R"({"stage":"browsers","status":"active","label":"Firefox","path":"Login store"})",
                             R"({"stage":"browsers","status":"active","label":"Firefox","path":"Form-data store"})"}));
  EXPECT_EQ(b.cookies_total, 5u);
  EXPECT_EQ(b.cookies_unique_domains, 3u);
  EXPECT_EQ(b.cookies_third_party_estimate, 3u);
  // Trackers are grouped by host with leading dots trimmed. ad.doubleclick.net has 2 cookies (with
  // and without the dot) and comes before doubleclick.net with 1.
  EXPECT_EQ(dump_json(to_json(b)["top_trackers"]),
            R"([{"host":"ad.doubleclick.net","cookie_count":2,"site":"doubleclick.net"},)"
            R"({"host":"doubleclick.net","cookie_count":1,"site":"doubleclick.net"}])");
  EXPECT_EQ(b.passwords_count, 2u);
  EXPECT_EQ(b.autofill_entries, 3u);
  // Searches come newest first by last use: T0+30, T0+20, T0+10.
  EXPECT_EQ(dump_json(to_json(b)["recent_searches"]),
            R"([{"query":"tax advice","last_used_unix":)" + std::to_string(T0 + 30) +
                R"(,"sensitive":false},{"query":"cheap flights","last_used_unix":)" + std::to_string(T0 + 20) +
                R"(,"sensitive":false},{"query":"rash on arm","last_used_unix":)" + std::to_string(T0 + 10) +
                R"(,"sensitive":false}])");
  EXPECT_TRUE(b.warnings.empty()) << b.warnings.front();
  EXPECT_TRUE(home.tmp_entries().empty());
}

// Damaged stores are named and cost only their own figures; logins.json is
// read where there is no logins.db, or an empty or unreadable one.
TEST(Firefox, DamagedStoresAreNamedAndTheRestIsCounted) {
  // Each case writes the given bytes into one store of a.profile and expects exactly that warning.
  struct Case {
    const char* file;
    std::string bytes;
    std::string warning;
  };
  // A truncated JSON object and a JSON array are both rejected, with the same warning.
  const Case cases[] = {
      {"logins.db", "definitely not sqlite", "read logins.db: file is not a database"},
      {"logins.json", "{\"logins\": [1, 2", "read logins.json: not a saved-logins file"},
      {"logins.json", "[]", "read logins.json: not a saved-logins file"},
      {"cookies.sqlite", "definitely not sqlite", "read cookies.sqlite: file is not a database"},
      {"formhistory.sqlite", "definitely not sqlite", "read formhistory.sqlite: file is not a database"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.bytes);
    FixtureHome home;
    const fs::path dir = firefox_profiles();
    {
      auto places = create_firefox_places(dir / "a.profile" / "places.sqlite");
      add_firefox_place(places, {"https://one.test/", "One", 1, firefox_time(T0)});
      // A second, sound profile whose logins live in logins.json.
      auto other = create_firefox_places(dir / "b.profile" / "places.sqlite");
      add_firefox_place(other, {"https://two.test/", "Two", 1, firefox_time(T0)});
    }
    // b.profile's logins.db is valid but empty, so its logins.json count of 3 is used. a.profile
    // adds no logins in any case, and both profiles' history (2) is still counted.
    write_file(dir / "b.profile" / "logins.json", R"({"logins":[{"id":1},{"id":2},{"id":3}]})");
    create_db(dir / "b.profile" / "logins.db", schema::FIREFOX_LOGINS_DB);  // empty
    write_file(dir / "a.profile" / c.file, c.bytes);
    EventBus bus;
    const BrowserScan b = scan_firefox(bus);
    EXPECT_EQ(b.history_total, 2u);
    EXPECT_EQ(b.passwords_count, 3u);
    EXPECT_EQ(b.warnings, std::vector<std::string>{c.warning});
    EXPECT_TRUE(home.tmp_entries().empty());
  }
}

// A Firefox fork with Firefox's profile layout is a record of its own, read
// like Firefox, listed only where its folder exists.
TEST(Firefox, ForksWithItsLayoutAreRecordsOfTheirOwn) {
  struct Case {
    const char* name;
    const char* linux_data;
  };
  for (const Case c : {Case{"LibreWolf", ".librewolf"}, Case{"Waterfox", ".waterfox"}, Case{"Floorp", ".floorp"}}) {
    SCOPED_TRACE(c.name);
    FixtureHome home;
    const fixtures::SelectedHome selected(platform::LINUX_LAYOUT, home.home());
    // The catalog row's index is cast to BrowserKind, so the enum order must match catalog().
    const auto row = std::find_if(catalog().begin(), catalog().end(), [&](const BrowserInfo& b) { return b.name == c.name; });
    ASSERT_NE(row, catalog().end());
    const auto kind = static_cast<BrowserKind>(row - catalog().begin());
    auto listed = [&] {
      const auto kinds = inventory_kinds();
      return std::count(kinds.begin(), kinds.end(), kind);
    };
    // Before the fork's folder exists, the kind is absent from inventory_kinds. Once profiles.ini
    // and a profile are written, it is listed exactly once.
    EXPECT_EQ(listed(), 0);
    const fs::path root = home.home() / c.linux_data;
    // A relative profile named default in folder ab.default; the record lists it by that Name, not
    // by its folder.
    write_file(root / "profiles.ini", "[Profile0]\nName=default\nIsRelative=1\nPath=ab.default\n");
    {
      auto db = create_firefox_places(root / "ab.default" / "places.sqlite");
      add_firefox_place(db, {"https://one.test/", "One", 2, firefox_time(T0)});
      auto cookies = create_db(root / "ab.default" / "cookies.sqlite", schema::FIREFOX_COOKIES);
      cookies.run("INSERT INTO moz_cookies (name, value, host, path) VALUES ('a', 'v', '.doubleclick.net', '/')", {});
    }
    EXPECT_EQ(listed(), 1);
    EventBus bus;
    // Passing a kind reads the fork's folders and labels the record with the fork's catalog name.
    const BrowserScan b = scan_firefox(bus, kind);
    EXPECT_EQ(b.browser, c.name);
    EXPECT_TRUE(b.installed);
    EXPECT_EQ(b.history_total, 1u);
    EXPECT_EQ(b.cookies_third_party_estimate, 1u);
    EXPECT_EQ(b.profiles, std::vector<std::string>{"default"});
  }
}

// A profile folder without places.sqlite is no candidate: the result is not installed, and no
// event is sent.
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
