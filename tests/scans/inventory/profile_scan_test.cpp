// The Chromium-family profile scan over real-schema fixture stores: figures,
// samples, announcements, warnings, and bad or hostile store files.
#include "scans/inventory/chromium_profile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "base/platform.h"
#include "support/event_recorder.h"
#include "scans/inventory/trackers.h"
#include "fixtures/browser_fixtures.h"
#include "browsers/catalog.h"

namespace cw::inventory {

using namespace cw::browsers;
namespace {

using namespace cw::fixtures;
using testing::EventRecorder;

constexpr std::int64_t T0 = 1600000000;  // 2020-09-13

fs::path chrome_profile() { return (*browsers::data_location(browsers::BrowserKind::Chrome) / "Default"); }

TEST(ProfileScan, NotInstalledWithoutProfileFolder) {
  FixtureHome home;
  EventBus bus;
  EventRecorder rec(bus);
  const BrowserScan b = scan_one(BrowserKind::Edge, bus);
  EXPECT_EQ(dump_json(to_json(b)), dump_json(to_json(not_installed("Microsoft Edge"))));
  EXPECT_FALSE(b.installed);
  EXPECT_TRUE(rec.events().empty());
}

TEST(ProfileScan, FullProfileFiguresAndSamples) {
  FixtureHome home;
  const fs::path profile = chrome_profile();
  {
    auto h = create_chromium_history(profile / "History");
    add_chromium_url(h, {"https://www.example.com/a", "Example A", 5, chromium_time(T0)});
    add_chromium_url(h, {"https://example.com/b", "Example B", 2, chromium_time(T0 + 100)});
    add_chromium_url(h, {"http://news.test/x", "News", 4, chromium_time(T0 + 200)});
    add_chromium_url(h, {"chrome://settings/", "Settings", 1, chromium_time(T0 + 300)});
    add_chromium_url(h, {"https://zero.test/", "Zero", 0, chromium_time(T0 + 400)});
    add_chromium_url(h, {"https://negative.test/", "Neg", -3, chromium_time(T0 + 500)});
    const auto s1 = add_chromium_url(h, {"https://www.google.com/search?q=flu", "flu - Search", 1,
                                         chromium_time(T0 + 36 * 86400)});
    const auto s2 = add_chromium_url(h, {"https://www.google.com/search?q=rent", "rent - Search", 1,
                                         chromium_time(T0 + 1000)});
    add_chromium_search(h, s1, "flu");
    add_chromium_search(h, s2, "rent");
    add_chromium_search(h, s2, "flu");  // same term twice: one entry, latest time
    auto c = create_chromium_cookies(profile / "Network" / "Cookies");
    add_chromium_cookie(c, "example.com");
    add_chromium_cookie(c, ".example.com");
    add_chromium_cookie(c, "..example.com");
    add_chromium_cookie(c, ".doubleclick.net");
    add_chromium_cookie(c, "stats.g.doubleclick.net");
    add_chromium_cookie(c, "stats.g.doubleclick.net");
    add_chromium_cookie(c, "www.facebook.com");
    auto l = create_chromium_login_data(profile / "Login Data");
    add_chromium_login(l, "https://bank.test/", "me");
    add_chromium_login(l, "https://mail.test/", "me");
    auto w = create_chromium_web_data(profile / "Web Data");
    add_chromium_autofill(w, "email", "me@mail.test");
  }
  EventBus bus;
  EventRecorder rec(bus);
  const BrowserScan b = scan_one(BrowserKind::Chrome, bus);

  EXPECT_EQ(rec.lines(), (std::vector<std::string>{
                             R"({"stage":"browsers","status":"active","label":"Chrome","path":"History database"})",
                             R"({"stage":"browsers","status":"active","label":"Chrome","path":"Cookie jar"})",
                             R"({"stage":"browsers","status":"active","label":"Chrome","path":"Login store"})",
                             R"({"stage":"browsers","status":"active","label":"Chrome","path":"Form-data store"})",
                         }));
  EXPECT_TRUE(b.installed);
  EXPECT_EQ(b.profile_path, profile.string());
  EXPECT_EQ(b.history_total, 8u);
  EXPECT_EQ(b.history_oldest_unix, T0);
  EXPECT_EQ(b.history_newest_unix, T0 + 36 * 86400);
  EXPECT_DOUBLE_EQ(*b.history_years_span, 0.1);

  const Json sites = to_json(b)["top_sites"];
  EXPECT_EQ(dump_json(sites),
            R"([{"host":"example.com","visit_count":7,"site":"example.com","sensitive":false},{"host":"news.test","visit_count":4,"site":"news.test","sensitive":false},)"
            R"({"host":"google.com","visit_count":2,"site":"google.com","sensitive":false},{"host":"chrome:","visit_count":1,"site":"chrome:","sensitive":false},)"
            R"({"host":"negative.test","visit_count":0,"site":"negative.test","sensitive":false},{"host":"zero.test","visit_count":0,"site":"zero.test","sensitive":false}])");

  ASSERT_EQ(b.recent_visits.size(), 8u);
  EXPECT_EQ(b.recent_visits[0].url, "https://www.google.com/search?q=flu");
  EXPECT_EQ(b.recent_visits[0].title, "flu - Search");
  EXPECT_EQ(b.recent_visits[0].last_visit_unix, T0 + 36 * 86400);
  EXPECT_EQ(b.recent_visits[7].url, "https://www.example.com/a");

  ASSERT_EQ(b.recent_searches.size(), 2u);
  EXPECT_EQ(b.recent_searches[0].query, "flu");
  EXPECT_EQ(b.recent_searches[0].last_used_unix, T0 + 36 * 86400);
  EXPECT_EQ(b.recent_searches[1].query, "rent");
  EXPECT_EQ(b.recent_searches[1].last_used_unix, T0 + 1000);

  EXPECT_EQ(b.cookies_total, 7u);
  EXPECT_EQ(b.cookies_unique_domains, 4u);  // example.com, doubleclick.net, stats.g..., www.facebook.com
  EXPECT_EQ(b.cookies_third_party_estimate, 4u);
  EXPECT_EQ(dump_json(to_json(b)["top_trackers"]),
            R"([{"host":"stats.g.doubleclick.net","cookie_count":2,"site":"doubleclick.net"},{"host":"doubleclick.net","cookie_count":1,"site":"doubleclick.net"},)"
            R"({"host":"www.facebook.com","cookie_count":1,"site":"facebook.com"}])");
  EXPECT_EQ(b.passwords_count, 2u);
  EXPECT_EQ(b.autofill_entries, 1u);
  EXPECT_TRUE(b.warnings.empty());
  EXPECT_TRUE(home.tmp_entries().empty());
}

TEST(ProfileScan, EmptyProfileFolderIsInstalledWithZeroFigures) {
  FixtureHome home;
  fs::create_directories(*browsers::data_location(browsers::BrowserKind::Opera));
  EventBus bus;
  EventRecorder rec(bus);
  const BrowserScan b = scan_one(BrowserKind::Opera, bus);
  BrowserScan expected = not_installed("Opera");
  expected.installed = true;
  expected.profile_path = browsers::data_location(browsers::BrowserKind::Opera)->string();
  EXPECT_EQ(dump_json(to_json(b)), dump_json(to_json(expected)));
  EXPECT_TRUE(rec.events().empty());
}

TEST(ProfileScan, CookieStoreLayouts) {
  struct Case {
    bool network, legacy;
    std::uint64_t expected;
  } cases[] = {{false, true, 2}, {true, true, 1}, {true, false, 1}, {false, false, 0}};
  for (const auto& c : cases) {
    FixtureHome home;
    const fs::path profile = chrome_profile();
    fs::create_directories(profile);
    if (c.network) {
      auto db = create_chromium_cookies(profile / "Network/Cookies");
      add_chromium_cookie(db, "a.test");
    }
    if (c.legacy) {
      auto db = create_chromium_cookies(profile / "Cookies");
      add_chromium_cookie(db, "a.test");
      add_chromium_cookie(db, "b.test");
    }
    EventBus bus;
    EventRecorder rec(bus);
    const BrowserScan b = scan_one(BrowserKind::Chrome, bus);
    EXPECT_EQ(b.cookies_total, c.expected) << c.network << c.legacy;
    EXPECT_EQ(rec.events().size(), c.network || c.legacy ? 1u : 0u);
  }
}

TEST(ProfileScan, TrackerEstimateCountsHostsBeyondTheEightListed) {
  FixtureHome home;
  auto c = create_chromium_cookies(chrome_profile() / "Network/Cookies");
  // Ten tracker hosts with 1..10 cookies, each an entry inside a longer name.
  std::uint64_t sum = 0;
  for (int i = 0; i < 10; ++i) {
    const std::string host = "x" + std::to_string(i) + "." + std::string(TRACKER_HOSTS[static_cast<std::size_t>(i) * 4]);
    for (int k = 0; k <= i; ++k) add_chromium_cookie(c, host);
    sum += static_cast<std::uint64_t>(i) + 1;
  }
  add_chromium_cookie(c, "DOUBLECLICK.NET");  // case-sensitive: not a tracker
  c.close();
  EventBus bus;
  const BrowserScan b = scan_one(BrowserKind::Chrome, bus);
  EXPECT_EQ(b.cookies_third_party_estimate, sum);
  ASSERT_EQ(b.top_trackers.size(), 8u);
  EXPECT_EQ(b.top_trackers.front().cookie_count, 10u);
  EXPECT_EQ(b.top_trackers.back().cookie_count, 3u);
  EXPECT_EQ(b.cookies_unique_domains, 11u);
}

TEST(ProfileScan, TopSitesCutToTenInFullOrder) {
  FixtureHome home;
  auto h = create_chromium_history(chrome_profile() / "History");
  for (int i = 0; i < 15; ++i)
    add_chromium_url(h, {"https://site" + std::to_string(i) + ".test/", "", i, chromium_time(T0 + i)});
  h.close();
  EventBus bus;
  const BrowserScan b = scan_one(BrowserKind::Chrome, bus);
  ASSERT_EQ(b.top_sites.size(), 10u);
  EXPECT_EQ(b.top_sites.front().host, "site14.test");
  EXPECT_EQ(b.top_sites.back().host, "site5.test");
}

TEST(ProfileScan, EmptyHistoryHasNoSpanAndNoLists) {
  FixtureHome home;
  create_chromium_history(chrome_profile() / "History");
  EventBus bus;
  const BrowserScan b = scan_one(BrowserKind::Chrome, bus);
  EXPECT_TRUE(b.installed);
  EXPECT_EQ(b.history_total, 0u);
  EXPECT_EQ(b.history_oldest_unix, std::nullopt);
  EXPECT_EQ(b.history_newest_unix, std::nullopt);
  EXPECT_EQ(b.history_years_span, std::nullopt);
  EXPECT_TRUE(b.top_sites.empty());
  EXPECT_TRUE(b.recent_visits.empty());
  EXPECT_TRUE(b.recent_searches.empty());
  EXPECT_TRUE(b.warnings.empty());
}

TEST(ProfileScan, UnreadableRowsAreSkipped) {
  FixtureHome home;
  auto h = create_chromium_history(chrome_profile() / "History");
  add_chromium_url(h, {"https://ok.test/", "OK", 2, chromium_time(T0)});
  add_chromium_url(h, {"https://untitled.test/", std::nullopt, 3, chromium_time(T0 + 5)});
  h.exec("INSERT INTO urls(url,title,visit_count,last_visit_time) VALUES(NULL,'no url',9," +
         std::to_string(chromium_time(T0 + 9)) + ")");
  h.exec("INSERT INTO urls(url,title,visit_count,last_visit_time) VALUES(X'68747470733a2f2f626c6f622e74657374','blob',4," +
         std::to_string(chromium_time(T0 + 3)) + ")");
  h.exec("INSERT INTO urls(url,title,visit_count,last_visit_time) VALUES('https://text-count.test/','t','many'," +
         std::to_string(chromium_time(T0 + 1)) + ")");
  h.close();
  EventBus bus;
  const BrowserScan b = scan_one(BrowserKind::Chrome, bus);
  EXPECT_EQ(b.history_total, 5u);
  // Only rows with a text url and an integer count are tallied.
  EXPECT_EQ(dump_json(to_json(b)["top_sites"]),
            R"([{"host":"untitled.test","visit_count":3,"site":"untitled.test","sensitive":false},{"host":"ok.test","visit_count":2,"site":"ok.test","sensitive":false}])");
  // Recent visits need all three columns.
  ASSERT_EQ(b.recent_visits.size(), 2u);
  EXPECT_EQ(b.recent_visits[0].url, "https://text-count.test/");
  EXPECT_EQ(b.recent_visits[1].url, "https://ok.test/");
}

const char* const PROFILE_STORES[] = {"History", "Cookies", "Login Data", "Web Data"};

// A real-schema store named like `f` holding `rows` rows of its main table.
void fill_store(const fs::path& f, int rows) {
  const std::string store = f.filename().string();
  auto db = store == "History"      ? create_chromium_history(f)
            : store == "Cookies"    ? create_chromium_cookies(f)
            : store == "Login Data" ? create_chromium_login_data(f)
                                    : create_chromium_web_data(f);
  db.begin();
  for (int i = 0; i < rows; ++i) {
    const std::string host = "t" + std::to_string(i) + ".test";
    if (store == "History") add_chromium_url(db, {"https://" + host + "/", "t", 1, chromium_time(T0 + i)});
    if (store == "Cookies") add_chromium_cookie(db, host);
    if (store == "Login Data") add_chromium_login(db, "https://" + host + "/", "me");
    if (store == "Web Data") add_chromium_autofill(db, "email", host);
  }
  db.commit();
}

// The table a store's figures come from.
std::string main_table(const fs::path& f) {
  const std::string store = f.filename().string();
  return store == "History" ? "urls" : store == "Cookies" ? "cookies" : store == "Login Data" ? "logins" : "autofill";
}

bool is_damage_error(std::string_view warning, std::string_view store) {
  const std::string prefix = "read " + std::string(store) + ": ";
  if (!warning.starts_with(prefix)) return false;
  warning.remove_prefix(prefix.size());
  return warning == "file is not a database" || warning == "database disk image is malformed";
}

// A store file that is not a usable database, or not of the expected schema.
struct BadStore {
  const char* name;
  std::function<void(const fs::path&)> make;
};

std::vector<BadStore> bad_stores() {
  return {
      {"empty", [](const fs::path& f) { write_file(f, ""); }},
      {"garbage", [](const fs::path& f) { write_file(f, std::string(8192, '\x5a') + "\x01\x02\xff\xfe"); }},
      {"truncated",
       [](const fs::path& f) {
         fill_store(f, 3000);
         damage_file(f, Damage::Truncated, main_table(f));
       }},
      {"old schema",
       [](const fs::path& f) {
         auto db = create_db(f, "CREATE TABLE urls(id INTEGER PRIMARY KEY,url LONGVARCHAR,title LONGVARCHAR,"
                                "visit_count INTEGER DEFAULT 0 NOT NULL);"
                                "CREATE TABLE cookies(host_key TEXT NOT NULL,name TEXT NOT NULL,value TEXT NOT NULL);");
         db.exec("INSERT INTO urls(url,title,visit_count) VALUES('https://old.test/','Old',3)");
       }},
      {"directory", [](const fs::path& f) { fs::create_directories(f); }},
  };
}

TEST(ProfileScan, BadStoresLeaveZerosAndDamagedOnesAreNamed) {
  for (const auto& bad : bad_stores()) {
    SCOPED_TRACE(bad.name);
    FixtureHome home;
    const fs::path profile = chrome_profile();
    for (const char* store : PROFILE_STORES) bad.make(profile / store);
    EventBus bus;
    EventRecorder rec(bus);
    const BrowserScan b = scan_one(BrowserKind::Chrome, bus);
    EXPECT_TRUE(b.installed);
    EXPECT_EQ(rec.events().size(), 4u);
    EXPECT_TRUE(home.tmp_entries().empty()) << home.tmp_entries().front();
    const std::string_view name = bad.name;
    if (name == "garbage" || name == "truncated") {
      // Every damaged store is named once, with SQLite's error.
      ASSERT_EQ(b.warnings.size(), 4u);
      for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(is_damage_error(b.warnings[i], PROFILE_STORES[i])) << b.warnings[i];
    }
    if (name == "truncated") continue;  // whatever survives is read; no crash, no leftovers
    EXPECT_EQ(b.passwords_count, 0u);
    EXPECT_EQ(b.autofill_entries, 0u);
    EXPECT_EQ(b.history_oldest_unix, std::nullopt);
    EXPECT_TRUE(b.recent_visits.empty());
    EXPECT_TRUE(b.recent_searches.empty());
    EXPECT_TRUE(b.top_sites.empty() || name == "old schema");
    EXPECT_EQ(b.cookies_total, 0u);
    if (name == "old schema") {
      // Only the statements that fit the older schema give figures; another
      // schema is not damage.
      ASSERT_EQ(b.top_sites.size(), 1u);
      EXPECT_EQ(b.top_sites[0].visit_count, 3u);
      EXPECT_EQ(b.history_total, 0u);
      EXPECT_TRUE(b.warnings.empty());
    } else if (name == "directory") {
      EXPECT_EQ(b.warnings, (std::vector<std::string>{"snapshot History: not a regular file",
                                                      "snapshot Cookies: not a regular file"}));
    } else if (name == "empty") {
      EXPECT_TRUE(b.warnings.empty());
    }
  }
}

// One damaged store among sound ones: it alone is named, and the others'
// figures are read in full.
TEST(ProfileScan, OneDamagedStoreIsNamedAndTheOthersStillRead) {
  for (const Damage how : ALL_DAMAGE) {
    for (const char* damaged : PROFILE_STORES) {
      SCOPED_TRACE(std::string(damage_name(how)) + " " + damaged);
      // The cookie hosts and the login and form counts come from covering
      // indexes, not the table's pages: a damaged table page is never read
      // there, so only History's table damage shows.
      if (how == Damage::CorruptPage && damaged != std::string_view("History")) continue;
      FixtureHome home;
      const fs::path profile = chrome_profile();
      for (const char* store : PROFILE_STORES) fill_store(profile / store, store == std::string_view(damaged) ? 3000 : 5);
      damage_file(profile / damaged, how, main_table(profile / damaged));
      EventBus bus;
      const BrowserScan b = scan_one(BrowserKind::Chrome, bus);
      ASSERT_EQ(b.warnings.size(), 1u);
      EXPECT_TRUE(is_damage_error(b.warnings[0], damaged)) << b.warnings[0];
      const std::string_view d = damaged;
      if (d != "History") {
        EXPECT_EQ(b.history_total, 5u);
        EXPECT_EQ(b.recent_visits.size(), 5u);
      }
      if (d != "Cookies") {
        EXPECT_EQ(b.cookies_total, 5u);
      }
      if (d != "Login Data") {
        EXPECT_EQ(b.passwords_count, 5u);
      }
      if (d != "Web Data") {
        EXPECT_EQ(b.autofill_entries, 5u);
      }
      EXPECT_TRUE(home.tmp_entries().empty());
    }
  }
}

TEST(ProfileScan, UnwritableTemporaryFolderWarnsForHistoryAndCookiesOnly) {
  FixtureHome home;
  const fs::path profile = chrome_profile();
  create_chromium_history(profile / "History");
  create_chromium_cookies(profile / "Cookies");
  create_chromium_login_data(profile / "Login Data");
  ::setenv("TMPDIR", (home.root() / "missing" / "tmp").c_str(), 1);
  EventBus bus;
  const BrowserScan b = scan_one(BrowserKind::Chrome, bus);
  EXPECT_EQ(b.warnings, (std::vector<std::string>{"snapshot History: No such file or directory",
                                                  "snapshot Cookies: No such file or directory"}));
}

TEST(ProfileScan, StoreLockedByAnotherProcessIsReadFromItsCopy) {
  FixtureHome home;
  const fs::path profile = chrome_profile();
  {
    auto h = create_chromium_history(profile / "History");
    add_chromium_url(h, {"https://locked.test/", "L", 2, chromium_time(T0)});
  }
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Holds an exclusive write transaction with uncommitted changes.
    sqlite3* db = nullptr;
    sqlite3_open((profile / "History").c_str(), &db);
    sqlite3_exec(db, "BEGIN EXCLUSIVE; INSERT INTO urls(url,title,visit_count,last_visit_time) "
                     "VALUES('https://pending.test/','P',1,1);", nullptr, nullptr, nullptr);
    char c = 1;
    (void)!::write(ready[1], &c, 1);
    (void)!::read(release[0], &c, 1);
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  EventBus bus;
  const BrowserScan b = scan_one(BrowserKind::Chrome, bus);
  (void)!::write(release[1], &c, 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
  EXPECT_TRUE(b.installed);
  EXPECT_TRUE(b.warnings.empty());
  EXPECT_EQ(b.history_total, 1u);
  EXPECT_TRUE(home.tmp_entries().empty());
}

}  // namespace
}  // namespace cw::inventory
