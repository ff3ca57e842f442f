// The erase on fixture profiles with the browsers' real schemas: what each
// category deletes, kept hosts, backups and restoring, running browsers,
// failures in the middle of an erase, and dry runs.
#include "erase/erase.h"
#include "decoders/mozlz4.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/json.h"
#include "base/platform.h"
#include "base/signal_cleanup.h"
#include "erase/restore.h"
#include "fixtures/browser_fixtures.h"
#include "support/event_recorder.h"
#include "support/temp_home.h"

namespace cw::erase {
namespace {

namespace fs = std::filesystem;
using cw::testing::TempHome;

const TrackerTest TRACKERS = [](std::string_view host) { return host.find("doubleclick.net") != std::string_view::npos; };

// The tables an erase may touch, as "<store>.<table>".
const std::vector<std::pair<std::string, std::string>> TABLES = {
    {"History", "urls"},          {"History", "visits"},         {"History", "keyword_search_terms"},
    {"Network/Cookies", "cookies"}, {"Login Data", "logins"},   {"Web Data", "autofill"}};

// Returns the row count of one table, or -1 when the database cannot be opened, the statement does
// not prepare, or no row comes back. The table text goes straight after FROM, so callers also pass
// "table WHERE ..." to count a filtered set, as the Firefox checks do.
std::int64_t count_rows(const fs::path& db_file, const std::string& table) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(db_file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  // -1 keeps a failed query apart from an empty table, so an expected count of 0 cannot pass on an
  // error.
  std::int64_t n = -1;
  if (sqlite3_prepare_v2(db, ("SELECT COUNT(*) FROM " + table).c_str(), -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    n = sqlite3_column_int64(st, 0);
  // Finalizing a null statement does nothing in SQLite, so this is also reached when prepare
  // failed.
  sqlite3_finalize(st);
  sqlite3_close(db);
  return n;
}

// Lists every cookie host of the Chrome profile. ORDER BY gives SQLite's byte order, where '.'
// sorts before letters, which is the order of the expected vectors in the category test.
std::vector<std::string> cookie_hosts(const fs::path& profile) {
  sqlite3* db = nullptr;
  sqlite3_open_v2((profile / "Network/Cookies").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  std::vector<std::string> out;
  sqlite3_prepare_v2(db, "SELECT host_key FROM cookies ORDER BY host_key", -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

// Every file below the folder, by relative path, with its size and a digest
// of its bytes.
std::map<std::string, std::string> tree_bytes(const fs::path& root) {
  // Keyed by path relative to the root, so two snapshots are equal only if the same files exist
  // with the same sizes and hashes. An added file, such as a journal left behind, also makes them
  // differ. The hash is std::hash, so snapshots can be compared only within one run of the tests.
  std::map<std::string, std::string> out;
  for (auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) {
      const auto bytes = fixtures::file_bytes(e.path());
      out[fs::relative(e.path(), root).string()] =
          std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>{}(bytes));
    }
  return out;
}

// Test fixture on top of TempHome. Each test gets a fresh home holding one Chrome "Default"
// profile with known rows, plus the folder the erase writes its backups to.
class Erase : public TempHome {
 protected:
  // Builds the profile: 3 URLs with one search term, 8 cookie hosts, 2 logins and 3 autofill rows.
  // Each fixture handle sits in its own block, so its database is closed before any erase opens
  // it.
  void SetUp() override {
    TempHome::SetUp();
    profile_ = home_ / "Library/Application Support/Google/Chrome/Default";
    backups_ = home_ / "Library/Application Support/Clearwarden/backups";
    fs::create_directories(profile_ / "Network");
    {
      auto h = fixtures::create_chromium_history(profile_ / "History");
      const auto t = fixtures::chromium_time(1'700'000'000);
      // The search term is tied to this URL's id, so deleting history also removes it.
      const auto a = fixtures::add_chromium_url(h, {"https://x.com/home", "X", 3, t});
      fixtures::add_chromium_url(h, {"https://news.example/", "News", 1, t});
      fixtures::add_chromium_url(h, {"https://ads.doubleclick.net/x", "", 1, t});
      fixtures::add_chromium_search(h, a, "private question");
    }
    {
      auto c = fixtures::create_chromium_cookies(profile_ / "Network/Cookies");
      // Three hosts fall under the kept "x.com" (".x.com", "x.com", "a.x.com"). ".notx.com" and
      // "x.com.evil.org" only look alike and must not be kept. Two hosts carry the tracker domain,
      // and "other.org" is a plain first-party cookie.
      for (const char* host : {".doubleclick.net", "stats.doubleclick.net", ".x.com", "x.com", "a.x.com",
                               ".notx.com", "x.com.evil.org", "other.org"})
        fixtures::add_chromium_cookie(c, host);
    }
    {
      auto l = fixtures::create_chromium_login_data(profile_ / "Login Data");
      fixtures::add_chromium_login(l, "https://x.com/", "me");
      fixtures::add_chromium_login(l, "https://other.org/", "me");
    }
    {
      auto w = fixtures::create_chromium_web_data(profile_ / "Web Data");
      fixtures::add_chromium_autofill(w, "email", "me@example.org");
      fixtures::add_chromium_autofill(w, "name", "Me");
      fixtures::add_chromium_autofill(w, "city", "Somewhere");
    }
  }

  // Always replaces the selection's kept hosts with {"x.com"} and erases only Chrome. Per-case
  // kept hosts are therefore lost; TheReportSaysWhichKeptHostsKeptACookie calls erase_browser_data
  // directly for that reason.
  Report run(Selection sel, bool dry_run = false, const EventBus* events = nullptr) {
    sel.keep_signed_in_hosts = {"x.com"};
    return erase_browser_data(Request{sel, dry_run, {browsers::BrowserKind::Chrome}, TRACKERS, events});
  }

  // Keys by table name alone, which works because no two entries of TABLES share a table name.
  std::map<std::string, std::int64_t> rows() const {
    std::map<std::string, std::int64_t> out;
    for (const auto& [store, table] : TABLES) out[table] = count_rows(profile_ / store, table);
    return out;
  }

  // Holds Chrome's profile lock as a live process of this host would.
  void hold_singleton_lock(const std::string& target) const {
    // The link target is "<host>-<pid>". The tests expect a live pid on this host, or any other
    // host, to block the erase; a pid of a process that has ended does not block it.
    fs::create_symlink(target, profile_.parent_path() / "SingletonLock");
  }
  static std::string this_host() {
    // The buffer is zeroed and one byte is held back from gethostname, so the result is always
    // terminated even when the name is cut short.
    char buf[256] = {};
    ::gethostname(buf, sizeof buf - 1);
    return buf;
  }

  fs::path profile_, backups_;
};

// Starts from a selection with every flag off and no kept hosts, then turns on the one flag for
// the given category. An unknown category value would return the all-off selection.
Selection only(Category c) {
  Selection s{false, false, false, false, false, false, {}};
  switch (c) {
    case Category::History: s.history = true; break;
    case Category::CookiesThirdParty: s.cookies_third_party = true; break;
    case Category::CookiesFirstParty: s.cookies_first_party = true; break;
    case Category::SearchHistory: s.search_history = true; break;
    case Category::Autofill: s.autofill = true; break;
    case Category::SavedLogins: s.saved_logins = true; break;
  }
  return s;
}

TEST_F(Erase, EachCategoryDeletesExactlyItsRowsAndCountsThem) {
  struct Case {
    std::string name;
    Selection sel;
    std::map<Category, std::uint64_t> reported;
    std::vector<std::string> cookies_left;
  };
  // Sorted as SQLite orders host_key, so the lists compare directly with cookie_hosts().
  const std::vector<std::string> all_cookies = {".doubleclick.net", ".notx.com", ".x.com", "a.x.com",
                                                "other.org", "stats.doubleclick.net", "x.com", "x.com.evil.org"};
  // Third-party erase removes only the two tracker hosts.
  const std::vector<std::string> no_trackers = {".notx.com", ".x.com", "a.x.com", "other.org", "x.com", "x.com.evil.org"};
  // First-party erase removes the three hosts that are neither kept nor trackers: ".notx.com",
  // "other.org" and "x.com.evil.org". That is the reported 3.
  const std::vector<std::string> kept_and_trackers = {".doubleclick.net", ".x.com", "a.x.com", "stats.doubleclick.net", "x.com"};
  // Erasing both cookie kinds leaves only the hosts kept under "x.com".
  const std::vector<std::string> kept_only = {".x.com", "a.x.com", "x.com"};
  // Selection{} holds the dialog's defaults: everything but saved logins. That is why that case
  // expects no SavedLogins count and both login rows still present.
  const std::vector<Case> cases = {
      // Search terms hang off URL rows: they go with history and are counted.
      {"history", only(Category::History), {{Category::History, 3}, {Category::SearchHistory, 1}}, all_cookies},
      {"tracker cookies", only(Category::CookiesThirdParty), {{Category::CookiesThirdParty, 2}}, no_trackers},
      {"other cookies", only(Category::CookiesFirstParty), {{Category::CookiesFirstParty, 3}}, kept_and_trackers},
      {"search history", only(Category::SearchHistory), {{Category::SearchHistory, 1}}, all_cookies},
      {"autofill", only(Category::Autofill), {{Category::Autofill, 3}}, all_cookies},
      {"saved logins", only(Category::SavedLogins), {{Category::SavedLogins, 2}}, all_cookies},
      {"dialog defaults",
       Selection{},
       {{Category::History, 3}, {Category::CookiesThirdParty, 2}, {Category::CookiesFirstParty, 3},
        {Category::SearchHistory, 1}, {Category::Autofill, 3}},
       kept_only},
  };
  // Each case tears down and rebuilds the home, so every case starts from the same fresh fixture.
  // The last rebuilt home is removed by the framework's own TearDown.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const auto before = rows();
    const auto report = run(c.sel);
    ASSERT_EQ(report.profiles.size(), 1u);
    const auto& p = report.profiles[0];
    EXPECT_EQ(p.outcome, Outcome::Erased) << p.message;
    // A category missing from the case's map must come back as nullopt, not 0. The report keeps
    // "not selected" apart from "selected, nothing found".
    for (std::size_t i = 0; i < CATEGORY_COUNT; ++i) {
      auto want = c.reported.find(static_cast<Category>(i));
      EXPECT_EQ(p.deleted[i], want == c.reported.end() ? std::nullopt : std::optional<std::uint64_t>(want->second))
          << CATEGORY_KEYS[i];
    }
    const auto after = rows();
    // What the answer says went is what sqlite3 no longer finds.
    EXPECT_EQ(before.at("urls") - after.at("urls"), c.sel.history ? 3 : 0);
    EXPECT_EQ(after.at("visits"), c.sel.history ? 0 : before.at("visits"));
    // The single search term goes with either history or search history.
    EXPECT_EQ(after.at("keyword_search_terms"), c.sel.history || c.sel.search_history ? 0 : 1);
    EXPECT_EQ(before.at("logins") - after.at("logins"), c.sel.saved_logins ? 2 : 0);
    EXPECT_EQ(before.at("autofill") - after.at("autofill"), c.sel.autofill ? 3 : 0);
    EXPECT_EQ(cookie_hosts(profile_), c.cookies_left);
    // After every case, each touched store must still pass SQLite's integrity check, so deleting
    // rows never leaves a damaged file.
    for (const auto& [store, table] : TABLES) {
      sqlite3* db = nullptr;
      sqlite3_open_v2((profile_ / store).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
      ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
      EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") << store;
      sqlite3_finalize(st);
      sqlite3_close(db);
    }
    // Every real erase that changes something leaves a backup, even for a single category.
    EXPECT_TRUE(report.backup.has_value());
  }
}

// The stores that keep addresses and typed text beyond the history: history
// clears the site icons, tiles and downloads, search history the address
// bar's shortcuts and typed text; the summary names every store changed.
TEST_F(Erase, KeptStoresGoWithHistoryAndSearchHistory) {
  // emptied lists tables that must end with 0 rows, kept those that must keep their one seeded
  // row, and changed the exact store names the profile result must report.
  struct Case {
    std::string name;
    Selection sel;
    std::vector<std::string> emptied, kept, changed;
  };
  // History empties all five side tables and trims the closed-tab files. Search history touches
  // only the shortcut and predictor tables, and leaves icons, top sites and downloads.
  const std::vector<Case> cases = {
      {"history", only(Category::History),
       {"icon_mapping", "top_sites", "downloads", "omni_box_shortcuts", "network_action_predictor"}, {},
       {"History", "Favicons", "Top Sites", "Shortcuts", "Network Action Predictor", "Tabs_1", "Tabs_2"}},
      {"search history", only(Category::SearchHistory), {"omni_box_shortcuts", "network_action_predictor"},
       {"icon_mapping", "top_sites", "downloads"}, {"History", "Shortcuts", "Network Action Predictor"}},
  };
  const std::vector<std::pair<std::string, std::string>> tables = {
      {"Favicons", "icon_mapping"}, {"Top Sites", "top_sites"}, {"History", "downloads"},
      {"Shortcuts", "omni_box_shortcuts"}, {"Network Action Predictor", "network_action_predictor"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    {
      // Each side store gets one row about the same page, so a leftover row shows the store was
      // not cleared.
      auto fav = fixtures::create_db(profile_ / "Favicons",
                                     "CREATE TABLE icon_mapping (id INTEGER PRIMARY KEY, page_url LONGVARCHAR NOT NULL, icon_id INTEGER);"
                                     "CREATE TABLE favicons (id INTEGER PRIMARY KEY, url LONGVARCHAR NOT NULL, icon_type INTEGER);"
                                     "CREATE TABLE favicon_bitmaps (id INTEGER PRIMARY KEY, icon_id INTEGER NOT NULL, last_updated INTEGER);");
      fav.exec("INSERT INTO icon_mapping VALUES (1, 'https://clinic.example/results', 1);"
               "INSERT INTO favicons VALUES (1, 'https://clinic.example/favicon.ico', 1);"
               "INSERT INTO favicon_bitmaps VALUES (1, 1, 5);");
      auto top = fixtures::create_db(profile_ / "Top Sites",
                                     "CREATE TABLE top_sites (url TEXT NOT NULL PRIMARY KEY, url_rank INTEGER NOT NULL, title TEXT NOT NULL);");
      top.exec("INSERT INTO top_sites VALUES ('https://clinic.example/', 0, 'Clinic')");
      auto sc = fixtures::create_db(profile_ / "Shortcuts",
                                    "CREATE TABLE omni_box_shortcuts (id VARCHAR PRIMARY KEY, text VARCHAR, url VARCHAR, last_access_time INTEGER);");
      sc.exec("INSERT INTO omni_box_shortcuts VALUES ('1', 'clinic results', 'https://clinic.example/results', 5)");
      auto nap = fixtures::create_db(profile_ / "Network Action Predictor",
                                     "CREATE TABLE network_action_predictor (id TEXT PRIMARY KEY, user_text TEXT, url TEXT, "
                                     "number_of_hits INTEGER, number_of_misses INTEGER);");
      nap.exec("INSERT INTO network_action_predictor VALUES ('a', 'clin', 'https://clinic.example/', 1, 0)");
      // Opens the History file that SetUp already made and adds a downloads table to it.
      fixtures::FixtureDb h(profile_ / "History");
      h.exec("CREATE TABLE downloads (id INTEGER PRIMARY KEY, target_path LONGVARCHAR NOT NULL, tab_url VARCHAR NOT NULL);"
             "INSERT INTO downloads VALUES (1, '/home/me/lab-results.pdf', 'https://clinic.example/results')");
    }
    // Closed tabs: every "Tabs_" file; the open tabs' "Session_" file stays.
    const std::string header("SNSS\x03\x00\x00\x00", 8);
    // A closed-tab file is the header followed by one record. Clearing keeps the header and drops
    // the records.
    const std::string closed = header + std::string("\x05\x00\x01\x01\x00\x00\x00", 7);
    // Tabs_2 is written before Tabs_1, yet the expected changed list names Tabs_1 first. The
    // report's order therefore does not follow the order the files were written.
    for (const char* name : {"Tabs_2", "Tabs_1", "Session_1"}) fixtures::write_file(profile_ / "Sessions" / name, closed);
    const auto report = run(c.sel);
    ASSERT_EQ(report.profiles.size(), 1u);
    const auto& p = report.profiles[0];
    EXPECT_EQ(p.outcome, Outcome::Erased) << p.message;
    // Compared as a whole vector, so both the set of changed stores and their order are checked.
    EXPECT_EQ(p.changed, c.changed);
    for (const char* name : {"Tabs_1", "Tabs_2"})
      EXPECT_EQ(fixtures::file_bytes(profile_ / "Sessions" / name), c.sel.history ? header : closed) << name;
    // The open-tab Session_ file is never touched, whichever category is chosen.
    EXPECT_EQ(fixtures::file_bytes(profile_ / "Sessions" / "Session_1"), closed);
    for (const auto& [store, table] : tables) {
      // A table listed in emptied must have 0 rows; any other keeps the single row seeded above.
      const bool emptied = std::find(c.emptied.begin(), c.emptied.end(), table) != c.emptied.end();
      EXPECT_EQ(count_rows(profile_ / store, table), emptied ? 0 : 1) << table;
    }
  }
}

// Erasing history trims the Firefox session store: closed tabs and windows
// go, each open tab keeps only the page it shows, without its form fields;
// the browser's other members stay. The store's old bytes are in the backup.
TEST_F(Erase, FirefoxSessionStoreLosesClosedTabsAndBackEntries) {
  // A Firefox profile in the temp home, found by the erase like an installed one.
  const fs::path ff = home_ / "Library/Application Support/Firefox/Profiles/ab12.default-release";
  {
    auto p = fixtures::create_firefox_places(ff / "places.sqlite");
    fixtures::add_firefox_place(p, {"https://news.example/", "News", 1, fixtures::firefox_time(1'700'000'000)});
  }
  // One open tab whose 1-based index 2 points at its second entry (news). It also carries form
  // data, one closed tab and one closed window. After trimming, only the news entry should remain,
  // with the index reset to 1.
  const Json session = Json::parse(R"({"version":["sessionrestore",1],"windows":[{"tabs":[{"index":2,
      "entries":[{"url":"https://clinic.example/results","title":"Results"},{"url":"https://news.example/","title":"News"}],
      "formdata":{"id":{"prompt":"my unsent draft"}}}],
      "_closedTabs":[{"state":{"entries":[{"url":"https://secret.example/","title":"Secret"}]}}]}],
      "_closedWindows":[{"tabs":[{"entries":[{"url":"https://gone.example/"}]}]}],"session":{"lastUpdate":1}})");
  // The store is saved in Firefox's compressed form, so the erase must decode it and encode it
  // again.
  const auto packed = decoders::encode_mozlz4(dump_json(session));
  ASSERT_TRUE(packed.ok);
  fixtures::write_file(ff / "sessionstore-backups" / "recovery.jsonlz4", packed.value);
  // The request fields in order are: selection, dry run, browsers, tracker test, and event bus.
  const auto report = erase_browser_data(
      Request{only(Category::History), false, {browsers::BrowserKind::Firefox}, TRACKERS, nullptr});
  ASSERT_EQ(report.profiles.size(), 1u);
  EXPECT_EQ(report.profiles[0].outcome, Outcome::Erased) << report.profiles[0].message;
  // Both the places database and the session file are reported as changed.
  EXPECT_EQ(report.profiles[0].changed, (std::vector<std::string>{"places.sqlite", "recovery.jsonlz4"}));
  const auto after = decoders::decode_mozlz4(fixtures::file_bytes(ff / "sessionstore-backups" / "recovery.jsonlz4"));
  ASSERT_TRUE(after.ok) << after.error;
  // Searches the raw decoded text, so no trace of a removed page, closed tab, closed window or
  // typed form text may survive anywhere in the JSON.
  for (const char* gone : {"clinic.example", "Results", "secret.example", "gone.example", "my unsent draft"})
    EXPECT_EQ(after.value.find(gone), std::string::npos) << gone;
  const Json back = Json::parse(after.value);
  // Of the two back entries only the shown page remains, so index 2 becomes 1: the position of
  // that page in the one-entry list.
  EXPECT_EQ(back["windows"][0]["tabs"][0]["entries"], Json::parse(R"([{"url":"https://news.example/","title":"News"}])"));
  EXPECT_EQ(back["windows"][0]["tabs"][0]["index"], 1);
  // Members the trim has no business with must come back as they were.
  EXPECT_EQ(back["version"], session["version"]);
  EXPECT_EQ(back["session"], session["session"]);
}

TEST(KeptHosts, AKeptHostKeepsItselfAndItsSubdomainsOnly) {
  struct Case {
    std::string kept, cookie_host;
    bool kept_expected;
  };
  const std::vector<Case> cases = {
      {"x.com", "x.com", true},         {"x.com", ".x.com", true},         {"x.com", "a.x.com", true},
      {"x.com", "..a.b.x.com", true},   {"X.COM", ".x.com", true},         {"www.x.com", ".x.com", true},
      {".x.com.", "a.x.com", true},     {"x.com", "notx.com", false},      {"x.com", "x.com.evil.org", false},
      {"x.com", "com", false},          {"a.x.com", "x.com", false},       {"", "x.com", false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> kept;
    // An entry that normalizes to empty is left out, so the last case runs with no kept hosts at
    // all.
    if (auto n = normalize_kept_host(c.kept); !n.empty()) kept.push_back(n);
    EXPECT_EQ(is_kept_cookie_host(c.cookie_host, kept), c.kept_expected) << c.kept << " / " << c.cookie_host;
  }
}

TEST_F(Erase, BackupIsPrivateAndRestoresEveryFileByteIdentical) {
  // A companion that exists at backup time comes back; one that did not is removed.
  fixtures::write_file(profile_ / "Web Data-journal", "");
  // Snapshot of the whole profile before the erase; each restore below must bring it back exactly.
  const auto before = tree_bytes(profile_);
  // The designated initializer keeps the other fields at their defaults, so this erases the
  // defaults plus saved logins.
  const auto report = run(Selection{.saved_logins = true});
  ASSERT_EQ(report.profiles.at(0).outcome, Outcome::Erased) << report.profiles[0].message;
  ASSERT_TRUE(report.backup);
  EXPECT_EQ(report.backup->parent_path(), backups_);
  EXPECT_NE(tree_bytes(profile_), before);
  struct stat st{};
  ASSERT_EQ(::stat(report.backup->c_str(), &st), 0);
  // Checked on the backup folder itself: owner-only access, rwx (0700).
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  for (auto& e : fs::recursive_directory_iterator(*report.backup)) {
    ASSERT_EQ(::stat(e.path().c_str(), &st), 0);
    // Every folder in the backup must be 0700 and every file 0600.
    EXPECT_EQ(st.st_mode & 0777, e.is_directory() ? 0700u : 0600u) << e.path();
  }
  // This journal did not exist when the backup was made. For the profile to match the snapshot,
  // the restore must remove it.
  fixtures::write_file(profile_ / "History-journal", "left by a crash after the erase");

  // Exactly one backup is listed, and it names Chrome as its browser.
  const auto listed = list_erase_backups();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].browsers, std::vector<std::string>{"Chrome"});
  // By name, as `clearwarden restore NAME` passes it, and by path.
  for (const std::string& name : {report.backup->filename().string(), report.backup->string()}) {
    // Looked up first by folder name and then by full path. Both restores must give the original
    // bytes, so restoring twice from one backup also works.
    auto found = find_backup(name);
    ASSERT_TRUE(found.ok) << found.error;
    auto restored = restore_backup(found.value);
    ASSERT_TRUE(restored.ok) << restored.error;
    ASSERT_EQ(restored.value.size(), 1u);
    EXPECT_TRUE(restored.value[0].restored) << restored.value[0].message;
    EXPECT_EQ(tree_bytes(profile_), before);
  }
  // Restoring does not consume the backup.
  EXPECT_TRUE(fs::exists(*report.backup / "manifest.json")) << "restoring keeps the backup";
  EXPECT_FALSE(find_backup("no-such-backup").ok);
  // ".." must not resolve to a folder outside the backups.
  EXPECT_FALSE(find_backup("..").ok);
}

TEST_F(Erase, ARunningBrowserIsRefusedAndNothingChanges) {
  struct Case {
    std::string name;
    std::function<void()> hold;
  };
  // Shared with the third case so the loop can roll back and close the connection before comparing
  // files.
  sqlite3* writer = nullptr;
  const std::vector<Case> cases = {
      {"live SingletonLock", [&] { hold_singleton_lock(this_host() + "-" + std::to_string(::getpid())); }},
      {"SingletonLock of another host", [&] { hold_singleton_lock("elsewhere.invalid-1"); }},
      {"open write transaction on the cookie jar",
       [&] {
         // BEGIN IMMEDIATE takes SQLite's write lock, and the DELETE leaves a pending change. This
         // stands in for a browser mid-write on the cookie jar.
         sqlite3_open_v2((profile_ / "Network/Cookies").c_str(), &writer, SQLITE_OPEN_READWRITE, nullptr);
         ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE; DELETE FROM meta WHERE key = 'mmap_status';", nullptr,
                                nullptr, nullptr),
                   SQLITE_OK);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const auto before = tree_bytes(profile_);
    // The lock is taken after the snapshot, so the comparison below sees only what the erase did.
    c.hold();
    const auto report = run(Selection{});
    ASSERT_EQ(report.profiles.size(), 1u);
    EXPECT_EQ(report.profiles[0].outcome, Outcome::Refused);
    EXPECT_EQ(report.profiles[0].message, "close Chrome first");
    // A refused profile reports no count for any category, not even zero.
    for (const auto& d : report.profiles[0].deleted) EXPECT_FALSE(d.has_value());
    // The pending write is rolled back before the snapshot comparison, so the test's own change
    // leaves no trace.
    if (writer) {
      sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(writer);
      writer = nullptr;
    }
    EXPECT_EQ(tree_bytes(profile_), before);
    EXPECT_FALSE(report.backup.has_value());
    // A refusal must not leave even an empty backup behind.
    EXPECT_TRUE(!fs::exists(backups_) || fs::is_empty(backups_));
  }
}

TEST_F(Erase, AStaleLockOfAGoneProcessDoesNotBlock) {
  // Forks a child that exits at once and is reaped, giving a pid that names no live process.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  // The stale lock names this host and that ended pid. The erase must see it as left over and go
  // ahead.
  hold_singleton_lock(this_host() + "-" + std::to_string(child));
  const auto report = run(Selection{});
  EXPECT_EQ(report.profiles.at(0).outcome, Outcome::Erased) << report.profiles[0].message;
}

TEST_F(Erase, RestoreIsRefusedWhileTheBrowserRuns) {
  // A first erase leaves a backup; the lock is taken only afterwards.
  const auto report = run(Selection{});
  ASSERT_TRUE(report.backup);
  hold_singleton_lock(this_host() + "-" + std::to_string(::getpid()));
  const auto after_erase = tree_bytes(profile_);
  // The restore call itself succeeds, but the Chrome entry is reported as not restored. A running
  // browser is a per-browser refusal, not an error for the whole restore.
  auto restored = restore_backup(*report.backup);
  ASSERT_TRUE(restored.ok) << restored.error;
  EXPECT_FALSE(restored.value.at(0).restored);
  EXPECT_EQ(restored.value[0].message, "close Chrome first");
  EXPECT_EQ(tree_bytes(profile_), after_erase);
}

TEST_F(Erase, AFailureInTheMiddleRollsBackEveryDatabaseOfTheProfile) {
  // The last store fails after the others have deleted their rows.
  {
    // Adds a trigger that aborts any delete on autofill. Web Data is the last store, so the stores
    // before it have already deleted their rows inside open transactions.
    sqlite3* db = nullptr;
    sqlite3_open_v2((profile_ / "Web Data").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER fail_erase BEFORE DELETE ON autofill BEGIN "
                           "SELECT RAISE(ABORT, 'injected failure'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  const auto before = tree_bytes(profile_);
  const auto report = run(Selection{});
  const auto& p = report.profiles.at(0);
  EXPECT_EQ(p.outcome, Outcome::Failed);
  // The message names the store and the trigger, and says the profile was left as it was.
  EXPECT_NE(p.message.find("Web Data: refused: its trigger fail_erase"), std::string::npos) << p.message;
  EXPECT_NE(p.message.find("nothing was erased"), std::string::npos) << p.message;
  // After a rollback no category reports a count.
  for (const auto& d : p.deleted) EXPECT_FALSE(d.has_value());
  EXPECT_EQ(tree_bytes(profile_), before);
  // Nothing changed, so nothing is kept: no backup of data that was never erased.
  EXPECT_FALSE(report.backup.has_value());
  EXPECT_TRUE(!fs::exists(backups_) || fs::is_empty(backups_));
}

// A stop signal that meets an erase after its first write and before any
// commit: the profile is rolled back and reported so, later profiles are not
// started, and the process ends by the signal once the caller (holding the
// ending off as the command line does) has its report out.
TEST_F(Erase, AStopSignalBeforeTheCommitsRollsTheProfileBackThenEndsTheProcess) {
  // A copy of Default as a second profile, so the test can check that a later profile is not
  // started after the stop.
  const fs::path second = profile_.parent_path() / "Profile 1";
  fs::copy(profile_, second, fs::copy_options::recursive);
  // Snapshot over the folder holding both profiles.
  const auto before = tree_bytes(profile_.parent_path());
  // The child writes its JSON report into this pipe. The parent reads until end of file, which
  // comes when the child dies.
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    ::signal(SIGTERM, SIG_DFL);
    end_cleanly_on_signals(nullptr);
    // The signal comes while the cookies are being sorted, after the history
    // rows are already deleted inside their transaction.
    const TrackerTest stop_now = [sent = false](std::string_view host) mutable {
      if (!sent) {
        sent = true;
        ::kill(::getpid(), SIGTERM);
        while (!stop_requested()) std::this_thread::yield();
      }
      return TRACKERS(host);
    };
    {
      // Holds off the ending by signal until this scope closes, so the report is written to the
      // pipe before the process ends.
      const StopHold caller;
      const auto report = erase_browser_data(Request{Selection{}, false, {browsers::BrowserKind::Chrome}, stop_now, nullptr});
      const std::string text = to_json(report).dump();
      (void)!::write(out[1], text.data(), text.size());
    }
    // Once the hold is released, the pending signal ends the process. The loop only waits for that
    // and never returns.
    for (;;) ::pause();  // the signal's thread ends the process
  }
  ASSERT_GT(child, 0);
  ::close(out[1]);
  std::string text;
  char buf[4096];
  // Reads until end of file, which comes once the child dies and its write end closes.
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The child must have ended by SIGTERM, not by a normal exit.
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);

  // Parsed without exceptions, so broken output fails on the is_object check with the text shown.
  const Json report = Json::parse(text, nullptr, false);
  ASSERT_TRUE(report.is_object()) << text;
  // Both profiles are listed. The second is reported as stopped even though it was never started.
  ASSERT_EQ(report["profiles"].size(), 2u) << text;
  for (const auto& p : report["profiles"]) {
    EXPECT_EQ(p["outcome"], "failed") << p.dump();
    const std::string message = p["message"].get<std::string>();
    EXPECT_EQ(message.rfind("stopped by an interrupt", 0), 0u) << message;
    EXPECT_TRUE(message.ends_with("; nothing was erased")) << message;
  }
  // The first profile's message says the already deleted History rows were rolled back.
  EXPECT_NE(report["profiles"][0]["message"].get<std::string>().find("History rolled back"), std::string::npos);
  // Neither profile changed, byte for byte.
  EXPECT_EQ(tree_bytes(profile_.parent_path()), before);
}

TEST_F(Erase, AFailedCommitIsPutBackFromTheBackupAndReported) {
  const auto cookies_before = fixtures::file_bytes(profile_ / "Network/Cookies");
  // The commit hook makes only the Cookies commit fail. By then History and Web Data have
  // committed, so Cookies must be put back from the backup.
  set_commit_hook_for_tests([](const fs::path& db) -> Result<> {
    if (db.filename() == "Cookies") return failure("disk full");
    return {};
  });
  const auto report = run(Selection{});
  // The hook is cleared at once, so a failing assertion below cannot leave it active for later
  // tests.
  set_commit_hook_for_tests(nullptr);
  const auto& p = report.profiles.at(0);
  EXPECT_EQ(p.outcome, Outcome::Failed);
  EXPECT_NE(p.message.find("Cookies: disk full"), std::string::npos) << p.message;
  EXPECT_NE(p.message.find("erased: History, Web Data"), std::string::npos) << p.message;
  // The committed History still reports its 3 deleted URLs, while the failed cookie categories
  // report no count.
  EXPECT_EQ(p.deleted[static_cast<std::size_t>(Category::History)], 3u);
  EXPECT_FALSE(p.deleted[static_cast<std::size_t>(Category::CookiesThirdParty)].has_value());
  EXPECT_FALSE(p.deleted[static_cast<std::size_t>(Category::CookiesFirstParty)].has_value());
  // The cookie jar is byte-identical to before, and History stays erased.
  EXPECT_EQ(fixtures::file_bytes(profile_ / "Network/Cookies"), cookies_before);
  EXPECT_EQ(count_rows(profile_ / "History", "urls"), 0);
}

TEST_F(Erase, ADryRunChangesNothingAndCountsWhatTheEraseThenDeletes) {
  EventBus bus;
  cw::testing::EventRecorder events(bus);
  const auto before = tree_bytes(profile_);
  // Modification times in nanoseconds, keyed by path, so a dry run that even rewrote identical
  // bytes would be caught.
  std::map<std::string, std::int64_t> mtimes;
  for (auto& e : fs::recursive_directory_iterator(profile_)) mtimes[e.path()] = fixtures::mtime_ns(e.path());
  const auto dry = run(Selection{.saved_logins = true}, true, &bus);
  ASSERT_EQ(dry.profiles.size(), 1u);
  EXPECT_EQ(dry.profiles[0].outcome, Outcome::WouldErase) << dry.profiles[0].message;
  EXPECT_FALSE(dry.backup.has_value());
  // A dry run must not even create the backups folder.
  EXPECT_FALSE(fs::exists(backups_));
  EXPECT_EQ(tree_bytes(profile_), before);
  for (auto& e : fs::recursive_directory_iterator(profile_)) EXPECT_EQ(fixtures::mtime_ns(e.path()), mtimes[e.path()]);
  const auto lines = events.lines();
  ASSERT_FALSE(lines.empty());
  // The event stream opens with the started event and closes with the done event, exactly as
  // written here.
  EXPECT_EQ(lines.front(), R"({"stage":"erase","status":"started","label":"Erasing browser data"})");
  EXPECT_EQ(lines.back(), R"({"stage":"erase","status":"done"})");

  const auto real = run(Selection{.saved_logins = true});
  EXPECT_EQ(real.profiles.at(0).outcome, Outcome::Erased);
  // Run right after the dry run on the same files, the real erase must report the same counts the
  // dry run predicted.
  EXPECT_EQ(real.profiles[0].deleted, dry.profiles[0].deleted);
}

TEST_F(Erase, NotInstalledBrowsersAreNotListedAndAnEmptySelectionWritesNothing) {
  const auto before = tree_bytes(profile_);
  // Every flag is off and the browser list is empty. Only Chrome has a profile in this home, so
  // exactly one profile is listed and nothing is written.
  const auto report = erase_browser_data(Request{Selection{false, false, false, false, false, false, {}}, false, {}, TRACKERS, nullptr});
  ASSERT_EQ(report.profiles.size(), 1u);
  EXPECT_EQ(report.profiles[0].browser, "Chrome");
  EXPECT_FALSE(report.backup.has_value());
  EXPECT_EQ(tree_bytes(profile_), before);
}

// Firefox: visits go, bookmarked and keyword places stay without their visit
// data, cookies and form history split as for Chromium, logins.json keeps its
// format; Safari: visits and items go.
TEST_F(Erase, FirefoxAndSafariProfiles) {
  const fs::path ff = home_ / "Library/Application Support/Firefox/Profiles/ab12.default-release";
  fs::create_directories(ff);
  // Id of the bookmarked place, kept to check below that this very row survives.
  std::int64_t bookmarked = 0;
  {
    auto p = fixtures::create_firefox_places(ff / "places.sqlite");
    const auto t = fixtures::firefox_time(1'700'000'000);
    const auto a = fixtures::add_firefox_place(p, {"https://news.example/", "News", 2, t});
    bookmarked = fixtures::add_firefox_place(p, {"https://x.com/", "X", 1, t});
    const auto keyword = fixtures::add_firefox_place(p, {"https://search.example/?q=%s", "", 1, t});
    // Four visits: two on the news place, and one each on the bookmarked and the keyword place.
    for (auto id : {a, a, bookmarked, keyword})
      p.run("INSERT INTO moz_historyvisits(place_id, visit_date, visit_type) VALUES(?, ?, 1)", {id, t});
    // Bookmarks the second place.
    p.run("INSERT INTO moz_bookmarks(type, fk, parent, position, title, guid) VALUES(1, ?, 1, 0, 'X', 'bm1')",
          {bookmarked});
    // Gives the search place a keyword.
    p.run("INSERT INTO moz_keywords(keyword, place_id) VALUES('s', ?)", {keyword});
  }
  {
    auto c = fixtures::create_db(ff / "cookies.sqlite", fixtures::schema::FIREFOX_COOKIES);
    // One tracker cookie, one under the kept "x.com" and one plain cookie. That gives 1
    // third-party and 1 first-party cookie deleted.
    for (const char* host : {".doubleclick.net", ".x.com", "other.org"})
      c.run("INSERT INTO moz_cookies(name, value, host, path) VALUES('n', 'secret-value', ?, '/')", {std::string(host)});
  }
  {
    auto f = fixtures::create_db(ff / "formhistory.sqlite", fixtures::schema::FIREFOX_FORM_HISTORY);
    // Two search-bar rows count as search history and the other two as autofill: 2 each.
    for (const char* field : {"searchbar-history", "searchbar-history", "email", "name"})
      f.run("INSERT INTO moz_formhistory(fieldname, value) VALUES(?, 'v')", {std::string(field)});
  }
  fixtures::write_file(ff / "logins.json",
                       R"({"nextId":3,"logins":[{"id":1,"hostname":"https://x.com"},{"id":2,"hostname":"https://o.org"}],)"
                       R"("potentiallyVulnerablePasswords":[],"dismissedBreachAlertsByLoginGUID":{},"version":3})");
  {
    // Shown: the local login that is not deleted and the mirrored one not
    // overridden by a local edit.
    auto l = fixtures::create_db(ff / "logins.db", fixtures::schema::FIREFOX_LOGINS_DB);
    // Of the three local rows, one is marked deleted and so is not shown.
    l.exec("INSERT INTO loginsL(origin, timeCreated, timePasswordChanged, guid, is_deleted) VALUES"
           "('https://x.com', 1, 1, 'g1', 0), ('https://gone.org', 1, 1, 'g2', 1), ('https://o.org', 1, 1, 'g3', 0)");
    // The mirrored "o.org" row is overridden by the local one. The shown rows are x.com and o.org
    // (local) and m.org (mirrored): 3 logins in the database.
    l.exec("INSERT INTO loginsM(origin, timeCreated, timePasswordChanged, guid, server_modified, is_overridden) VALUES"
           "('https://m.org', 1, 1, 'g4', 1, 0), ('https://o.org', 1, 1, 'g3', 1, 1)");
    // Breach data is emptied along with the logins; the sync metadata must stay.
    l.exec("INSERT INTO breachesL(encryptedPassword) VALUES('sealed')");
    l.exec("INSERT INTO loginsSyncMeta(key, value) VALUES('passwords_sync_id', 'abc')");
  }
  const fs::path safari = home_ / "Library/Safari";
  fs::create_directories(safari);
  {
    auto h = fixtures::create_safari_history(safari / "History.db");
    const auto item = fixtures::add_safari_item(h, "https://news.example/", 2);
    fixtures::add_safari_visit(h, item, fixtures::safari_time(1'700'000'000));
    fixtures::add_safari_visit(h, item, fixtures::safari_time(1'700'000'100), "News");
  }
  const auto before_ff = tree_bytes(ff), before_safari = tree_bytes(safari);

  // Every category on, with "x.com" kept, for both browsers in one request.
  Selection all{true, true, true, true, true, true, {"x.com"}};
  const auto report = erase_browser_data(
      Request{all, false, {browsers::BrowserKind::Firefox, browsers::BrowserKind::Safari}, TRACKERS, nullptr});
  ASSERT_EQ(report.profiles.size(), 2u);
  // Results are looked up by browser name, so the test does not depend on the order of profiles in
  // the report.
  std::map<std::string, const ProfileResult*> by;
  for (const auto& p : report.profiles) by[p.browser] = &p;
  const auto& f = *by.at("Firefox");
  EXPECT_EQ(f.outcome, Outcome::Erased) << f.message;
  auto at = [](const ProfileResult& p, Category c) { return p.deleted[static_cast<std::size_t>(c)]; };
  EXPECT_EQ(at(f, Category::History), 3u);
  EXPECT_EQ(at(f, Category::CookiesThirdParty), 1u);
  EXPECT_EQ(at(f, Category::CookiesFirstParty), 1u);
  EXPECT_EQ(at(f, Category::SearchHistory), 2u);
  EXPECT_EQ(at(f, Category::Autofill), 2u);
  // 2 logins in logins.json plus the 3 shown rows in logins.db.
  EXPECT_EQ(at(f, Category::SavedLogins), 5u) << "2 in logins.json and 3 in logins.db, each counted once";
  for (const char* table : {"loginsL", "loginsM", "breachesL"}) EXPECT_EQ(count_rows(ff / "logins.db", table), 0) << table;
  EXPECT_EQ(count_rows(ff / "logins.db", "loginsSyncMeta"), 1);
  EXPECT_EQ(count_rows(ff / "places.sqlite", "moz_historyvisits"), 0);
  EXPECT_EQ(count_rows(ff / "places.sqlite", "moz_places"), 2) << "the bookmarked and the keyword place stay";
  // The filter is passed through count_rows; 0 means the two remaining places carry no visit date
  // and no visit count.
  EXPECT_EQ(count_rows(ff / "places.sqlite", "moz_places WHERE last_visit_date IS NOT NULL OR visit_count > 0"), 0);
  EXPECT_EQ(count_rows(ff / "places.sqlite", "moz_places WHERE id = " + std::to_string(bookmarked)), 1);
  EXPECT_EQ(count_rows(ff / "cookies.sqlite", "moz_cookies"), 1);
  EXPECT_EQ(count_rows(ff / "cookies.sqlite", "moz_cookies WHERE host = '.x.com'"), 1);
  EXPECT_EQ(count_rows(ff / "formhistory.sqlite", "moz_formhistory"), 0);
  const Json logins = Json::parse(fixtures::file_bytes(ff / "logins.json"));
  // The login list is emptied, while the file's other members keep their values.
  EXPECT_EQ(logins["logins"], Json::array());
  EXPECT_EQ(logins["nextId"], 3);
  EXPECT_EQ(logins["version"], 3);

  const auto& s = *by.at("Safari");
  EXPECT_EQ(s.outcome, Outcome::Erased) << s.message;
  EXPECT_EQ(at(s, Category::History), 2u);
  EXPECT_EQ(count_rows(safari / "History.db", "history_visits"), 0);
  EXPECT_EQ(count_rows(safari / "History.db", "history_items"), 0);

  // One backup covers both browsers, and its restore brings back every Firefox and Safari file
  // byte for byte.
  ASSERT_TRUE(report.backup);
  auto restored = restore_backup(*report.backup);
  ASSERT_TRUE(restored.ok) << restored.error;
  for (const auto& r : restored.value) EXPECT_TRUE(r.restored) << r.browser << ": " << r.message;
  EXPECT_EQ(tree_bytes(ff), before_ff);
  EXPECT_EQ(tree_bytes(safari), before_safari);
}

TEST_F(Erase, AFirefoxProfileLockHeldByAnotherProcessIsRefused) {
  const fs::path ff = home_ / "Library/Application Support/Firefox/Profiles/ab12.default-release";
  fs::create_directories(ff);
  { auto p = fixtures::create_firefox_places(ff / "places.sqlite"); fixtures::add_firefox_place(p, {"https://a.example/", "", 1, 5}); }
  // Firefox's lock file. A running Firefox holds a record lock on it.
  fixtures::write_file(ff / ".parentlock", "");
  const auto before = tree_bytes(ff);
  // A child holds the record lock, as a running Firefox does, until told to go.
  int ready[2], quit[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(quit), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(quit[1]);
    ::close(ready[0]);
    // The child takes a write lock over the whole file with F_SETLK. If it cannot, it exits
    // without writing, so the parent's read sees end of file and fails with its message.
    const int fd = ::open((ff / ".parentlock").c_str(), O_RDWR);
    struct flock fl{};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    if (fd < 0 || ::fcntl(fd, F_SETLK, &fl) != 0) ::_exit(1);
    // Tells the parent the lock is held.
    char c = 'r';
    (void)!::write(ready[1], &c, 1);
    (void)!::read(quit[0], &c, 1);
    ::_exit(0);
  }
  ASSERT_GT(child, 0);
  ::close(ready[1]);
  ::close(quit[0]);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1) << "the child could not take the lock";
  // The erase runs while the child still holds the lock.
  const auto report = erase_browser_data(Request{Selection{}, false, {browsers::BrowserKind::Firefox}, TRACKERS, nullptr});
  ::close(quit[1]);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ASSERT_EQ(report.profiles.size(), 1u);
  EXPECT_EQ(report.profiles[0].outcome, Outcome::Refused);
  EXPECT_EQ(report.profiles[0].message, "close Firefox first");
  EXPECT_EQ(tree_bytes(ff), before);
  // The same profile, once the lock is gone, is erased.
  const auto later = erase_browser_data(Request{Selection{}, false, {browsers::BrowserKind::Firefox}, TRACKERS, nullptr});
  EXPECT_EQ(later.profiles.at(0).outcome, Outcome::Erased) << later.profiles[0].message;
}

// ---- Backups and stores that must not be trusted -----------------------------

std::string hex_of(const std::string& bytes) {
  // Two lowercase hex digits per byte, high half first: "A" (0x41) becomes "41".
  static constexpr char D[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) out += {D[c >> 4], D[c & 15]};
  return out;
}

// Every file below the folder (links not followed) with its owner and mode.
std::map<std::string, std::string> tree_owners(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (auto& e : fs::recursive_directory_iterator(root)) {
    struct stat st{};
    ::lstat(e.path().c_str(), &st);
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    out[fs::relative(e.path(), root).string()] = std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + ":" + mode;
  }
  return out;
}

// Changes the owner of the root and of everything below it without following links. The first
// failure ends the helper through the assertion.
void chown_tree(const fs::path& root, uid_t uid, gid_t gid) {
  ASSERT_EQ(::lchown(root.c_str(), uid, gid), 0);
  for (auto& e : fs::recursive_directory_iterator(root)) ASSERT_EQ(::lchown(e.path().c_str(), uid, gid), 0);
}

// Builds on Erase: makes a real backup of the defaults, plus two files outside the profile that a
// tampered manifest could aim at. Each test then alters the backup and checks the restore.
class TamperedBackup : public Erase {
 protected:
  void SetUp() override {
    Erase::SetUp();
    // A file outside the profile that must never be overwritten by a restore.
    victim_ = root_ / "victim";
    fixtures::write_file(victim_, "not a browser file");
    // A file named like a Chrome store, in a folder that is not a profile.
    fixtures::write_file(root_ / "other-dir/History", "another folder's file");
    const auto report = run(Selection{});
    ASSERT_TRUE(report.backup);
    backup_ = *report.backup;
    // Each browser entry of the backup is a folder named "1-Chrome".
    entry_ = backup_ / "1-Chrome";
    ASSERT_TRUE(fs::is_directory(entry_));
  }

  Json manifest() const { return Json::parse(fixtures::file_bytes(backup_ / "manifest.json")); }
  void write_manifest_json(const Json& j) const {
    // After rewriting, the mode goes back to 0600, so the manifest passes the privacy check and
    // only the intended change is tested.
    fixtures::write_file(backup_ / "manifest.json", j.dump());
    ::chmod((backup_ / "manifest.json").c_str(), 0600);
  }
  void set_original(const std::string& bytes) const {
    auto j = manifest();
    // Points the first file's original path elsewhere, written both as hex bytes and as text.
    j["entries"][0]["files"][0]["original"] = Json{{"bytes_hex", hex_of(bytes)}, {"text", bytes}};
    write_manifest_json(j);
  }

  fs::path victim_, backup_, entry_;
};

TEST_F(TamperedBackup, EveryCheckRefusesTheWholeRestoreAndNothingChanges) {
  struct Case {
    std::string name;
    std::function<void()> tamper;
    std::string message;  // a part of the refusal
  };
  const std::vector<Case> cases = {
      {"original outside the profile", [this] { set_original(victim_.string()); },
       "is not a Chrome store"},
      {"original climbing out with ..",
       [this] { set_original((profile_ / "../../../../../victim").string()); },
       "is not a Chrome store"},
      {"original that is no store name", [this] { set_original((profile_ / "Preferences").string()); },
       "is not a Chrome store"},
      {"profile that is not a current profile",
       [this] {
         auto j = manifest();
         const std::string other = (root_ / "other-dir").string();
         // Moves the entry's profile to a folder that is no current Chrome profile. The file's
         // text is left empty, so only bytes_hex names the target.
         j["entries"][0]["profile"] = Json{{"bytes_hex", hex_of(other)}, {"text", other}};
         j["entries"][0]["files"][0]["original"] = Json{{"bytes_hex", hex_of(other + "/History")}, {"text", ""}};
         write_manifest_json(j);
       },
       "is not a current Chrome profile"},
      {"stored copy replaced by a link",
       [this] {
         fs::remove(entry_ / "History");
         // The stored History copy becomes a link to the outside victim file.
         fs::create_symlink(victim_, entry_ / "History");
       },
       "History is a link"},
      {"stored copy with another hard link",
       [this] { fs::create_hard_link(entry_ / "History", root_ / "History-elsewhere"); },
       "has another hard link"},
      {"entry folder replaced by a link",
       [this] {
         // The entry folder is moved away and a link to other-dir takes its place.
         fs::rename(entry_, root_ / "moved-entry");
         fs::create_symlink(root_ / "other-dir", entry_);
       },
       "1-Chrome is a link"},
      {"backup of another user", [this] { chown_tree(backup_, 65534, 65534); },
       "belongs to another user"},
      {"stored copy of another user", [this] { ASSERT_EQ(::chown((entry_ / "History").c_str(), 65534, 0), 0); },
       "belongs to another user"},
      {"backup open to everyone", [this] { ::chmod(backup_.c_str(), 0777); }, "is not private (mode 0777"},
      {"manifest that is a link",
       [this] {
         // The manifest is moved out and reached through a link.
         fs::rename(backup_ / "manifest.json", root_ / "manifest.json");
         fs::create_symlink(root_ / "manifest.json", backup_ / "manifest.json");
       },
       "manifest.json is a link"},
      {"manifest giving the file to another user",
       [this] {
         auto j = manifest();
         // The manifest itself asks for the file to be given to uid 65534.
         j["entries"][0]["files"][0]["uid"] = 65534;
         write_manifest_json(j);
       },
       "to another user"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // Tampering happens after SetUp, so the snapshots below are taken of the tampered state.
    c.tamper();
    const auto profile_before = tree_bytes(profile_);
    const auto owners_before = tree_owners(profile_);
    const auto outside_before = fixtures::file_bytes(victim_);
    auto restored = restore_backup(backup_);
    // Any failed check fails the whole restore, not just one file.
    ASSERT_FALSE(restored.ok);
    EXPECT_NE(restored.error.find("nothing was restored: "), std::string::npos) << restored.error;
    EXPECT_NE(restored.error.find(c.message), std::string::npos) << restored.error;
    EXPECT_EQ(tree_bytes(profile_), profile_before);
    // Owners and modes are compared too, so a refused restore cannot have changed those either.
    EXPECT_EQ(tree_owners(profile_), owners_before);
    EXPECT_EQ(fixtures::file_bytes(victim_), outside_before);
    // The decoy store outside any profile is untouched.
    EXPECT_EQ(fixtures::file_bytes(root_ / "other-dir/History"), "another folder's file");
  }
}

TEST_F(TamperedBackup, AManifestModeCanNeverMakeASetIdFile) {
  auto j = manifest();
  // Every file's mode in the manifest asks for set-user-id. The restore still succeeds, but the
  // restored file keeps only the permission bits, 0755.
  for (auto& f : j["entries"][0]["files"]) f["mode"] = 04755;
  write_manifest_json(j);
  auto restored = restore_backup(backup_);
  ASSERT_TRUE(restored.ok) << restored.error;
  EXPECT_TRUE(restored.value.at(0).restored) << restored.value[0].message;
  struct stat st{};
  ASSERT_EQ(::stat((profile_ / "History").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
}

TEST_F(TamperedBackup, ALinkInTheBackupsFolderIsNotListedNorRestored) {
  // A foreign backup, linked in under a name of its own.
  fs::rename(backup_, root_ / "foreign-backup");
  // A backup from outside, linked in under a name shaped like a backup's.
  fs::create_symlink(root_ / "foreign-backup", backups_ / "2026-01-01_00-00-00");
  EXPECT_TRUE(list_erase_backups().empty());
  auto found = find_backup("2026-01-01_00-00-00");
  // Lookup by name may still resolve. If it does, the restore must refuse on the link.
  if (found.ok) {
    auto restored = restore_backup(found.value);
    ASSERT_FALSE(restored.ok);
    EXPECT_NE(restored.error.find("is a link"), std::string::npos) << restored.error;
  }
}

TEST_F(Erase, AStoreReachedThroughALinkIsSkippedAndNamedAndTheOthersErased) {
  struct Case {
    std::string name;
    std::function<void(const fs::path& profile, const fs::path& outside)> make;
    std::string skipped;
  };
  const std::vector<Case> cases = {
      {"symlinked store",
       [](const fs::path& p, const fs::path& out) {
         // The real History is moved outside and reached through a link at the store's name.
         fs::rename(p / "History", out / "History");
         fs::create_symlink(out / "History", p / "History");
       },
       "History is a link"},
      {"hard-linked store", [](const fs::path& p, const fs::path& out) { fs::create_hard_link(p / "History", out / "History"); },
       "History has another hard link"},
      {"symlinked journal",
       [](const fs::path& p, const fs::path& out) {
         // The journal beside a normal History file is a link to a file outside.
         fixtures::write_file(out / "journal", "");
         fs::create_symlink(out / "journal", p / "History-journal");
       },
       "History-journal is a link"},
      {"store that is a folder",
       [](const fs::path& p, const fs::path&) {
         // A folder sits where the History store should be.
         fs::remove(p / "History");
         fs::create_directory(p / "History");
       },
       "History is not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const fs::path outside = root_ / "outside";
    fs::create_directories(outside);
    c.make(profile_, outside);
    const auto outside_before = tree_bytes(outside);
    // Empty when History is not a regular file, which turns the byte check below off for the
    // folder case.
    const auto history_before = fs::is_regular_file(profile_ / "History") ? fixtures::file_bytes(profile_ / "History") : "";
    const auto report = run(Selection{});
    const auto& p = report.profiles.at(0);
    // Exactly the one skipped store is named, and it appears in the message after "skipped: ".
    EXPECT_EQ(p.skipped, std::vector<std::string>{c.skipped});
    EXPECT_NE(p.message.find("skipped: " + c.skipped), std::string::npos) << p.message;
    // The JSON answer also lists the skip.
    EXPECT_EQ(to_json(report)["skipped"].size(), 1u) << "the command's answer says it was not all erased";
    EXPECT_EQ(tree_bytes(outside), outside_before);
    if (!history_before.empty()) {
      EXPECT_EQ(fixtures::file_bytes(profile_ / "History"), history_before);
    }
    // A skipped store reports no count for its category.
    EXPECT_FALSE(p.deleted[static_cast<std::size_t>(Category::History)].has_value());
    // The other stores are still erased in the same run.
    EXPECT_EQ(count_rows(profile_ / "Web Data", "autofill"), 0) << "the other stores are erased";
    // Restoring that backup leaves the skipped store (and what it points at) alone.
    ASSERT_TRUE(report.backup);
    // The backup never held the skipped store, so the restore leaves it alone. A linked store is
    // still a link afterwards.
    auto restored = restore_backup(*report.backup);
    ASSERT_TRUE(restored.ok) << restored.error;
    EXPECT_EQ(tree_bytes(outside), outside_before);
    if (c.name == "symlinked store") {
      EXPECT_TRUE(fs::is_symlink(profile_ / "History"));
    }
  }
}

// Run as root on another user's home (as with sudo): every file keeps its
// owner and mode through the erase, a restore and a rollback, and the backup
// belongs to that user.
TEST_F(Erase, OwnersAndModesAreKeptWhenRunAsRootOnAnotherUsersProfile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  // Another user's uid and gid, given to the whole home below.
  constexpr uid_t USER = 65534;
  constexpr gid_t GROUP = 65534;
  // An empty journal, so the test sees how it fares through a rollback.
  fixtures::write_file(profile_ / "History-journal", "");  // as Chromium leaves it
  ::chmod((profile_ / "History").c_str(), 0644);
  chown_tree(home_, USER, GROUP);
  const auto owners = tree_owners(profile_);
  const auto bytes = tree_bytes(profile_);

  // A failed commit of the first database: rolled back, nothing erased.
  set_commit_hook_for_tests([](const fs::path&) -> Result<> { return failure("disk full"); });
  const auto failed = run(Selection{});
  set_commit_hook_for_tests(nullptr);
  EXPECT_EQ(failed.profiles.at(0).outcome, Outcome::Failed);
  auto owners_after_rollback = tree_owners(profile_);
  auto bytes_after_rollback = tree_bytes(profile_);
  // SQLite removes the empty journal on rollback; that is not a change.
  owners_after_rollback.emplace("History-journal", owners.at("History-journal"));
  bytes_after_rollback.emplace("History-journal", bytes.at("History-journal"));
  EXPECT_EQ(owners_after_rollback, owners);
  EXPECT_EQ(bytes_after_rollback, bytes);

  const auto report = run(Selection{});
  ASSERT_EQ(report.profiles.at(0).outcome, Outcome::Erased) << report.profiles[0].message;
  ASSERT_TRUE(report.backup);
  // Both the backups folder and this backup belong to the profile's user, not to root.
  for (const fs::path& p : {backups_, *report.backup}) {
    struct stat st{};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, USER) << p;
  }
  for (const auto& [rel, owner] : tree_owners(*report.backup))
    EXPECT_EQ(owner.substr(0, owner.find(':', owner.find(':') + 1)), "65534:65534") << rel;
  auto restored = restore_backup(*report.backup);
  ASSERT_TRUE(restored.ok) << restored.error;
  EXPECT_TRUE(restored.value.at(0).restored) << restored.value[0].message;
  auto owners_after_restore = tree_owners(profile_);
  // After the restore the files have their original owners and modes again.
  owners_after_restore.emplace("History-journal", owners.at("History-journal"));
  EXPECT_EQ(owners_after_restore, owners);
}

TEST_F(Erase, TheReportSaysWhichKeptHostsKeptACookie) {
  Selection sel{};
  // "X.com" is the same host as "x.com" once normalized. The report drops the repeat and keeps the
  // rest in the order given.
  sel.keep_signed_in_hosts = {"x.com", "nomatch.test", "X.com"};
  for (const bool dry : {true, false}) {
    SCOPED_TRACE(dry ? "dry run" : "erase");
    // Run dry and then for real. Kept cookies survive the real erase, so "x.com" matches in both.
    const auto report = erase_browser_data(Request{sel, dry, {browsers::BrowserKind::Chrome}, TRACKERS, nullptr});
    ASSERT_EQ(report.kept.size(), 2u);
    EXPECT_EQ(report.kept[0].host, "x.com");
    // matched says the kept host actually protected at least one cookie; "nomatch.test" protected
    // none.
    EXPECT_TRUE(report.kept[0].matched);
    EXPECT_EQ(report.kept[1].host, "nomatch.test");
    EXPECT_FALSE(report.kept[1].matched);
  }
}

// Two login stores of one category: each store's rows counted once.
TEST_F(Erase, EveryStoreOfACategoryIsCountedOnce) {
  {
    // A second login store in the same profile with one more login.
    auto l = fixtures::create_chromium_login_data(profile_ / "Login Data For Account");
    fixtures::add_chromium_login(l, "https://account.example/", "me");
  }
  for (const bool dry : {true, false}) {
    SCOPED_TRACE(dry ? "dry run" : "erase");
    const auto report = run(only(Category::SavedLogins), dry);
    // 2 logins in "Login Data" plus 1 in "Login Data For Account". The dry run comes first, so it
    // counts from the untouched stores.
    EXPECT_EQ(report.profiles.at(0).deleted[static_cast<std::size_t>(Category::SavedLogins)], 3u);
  }
  EXPECT_EQ(count_rows(profile_ / "Login Data", "logins"), 0);
  EXPECT_EQ(count_rows(profile_ / "Login Data For Account", "logins"), 0);
}

// A trigger that keeps what is deleted: the store is refused and named, the
// profile rolled back, and nothing is said to be erased.
TEST_F(Erase, AStoreWithAForeignTriggerIsRefusedAndNothingChanges) {
  {
    sqlite3* db = nullptr;
    sqlite3_open_v2((profile_ / "History").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // A trigger that copies each deleted URL into another table. An erase must refuse such a store
    // rather than let the trigger keep the data.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE kept_urls (url TEXT);"
                           "CREATE TRIGGER keep_urls BEFORE DELETE ON urls BEGIN "
                           "INSERT INTO kept_urls VALUES (old.url); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  const auto before = tree_bytes(profile_);
  for (const bool dry : {true, false}) {
    SCOPED_TRACE(dry ? "dry run" : "erase");
    // The dry run must refuse the store too, not just the real erase.
    const auto report = run(Selection{}, dry);
    const auto& p = report.profiles.at(0);
    EXPECT_EQ(p.outcome, Outcome::Failed);
    EXPECT_NE(p.message.find("History: refused: its trigger keep_urls"), std::string::npos) << p.message;
    for (const auto& d : p.deleted) EXPECT_FALSE(d.has_value());
    EXPECT_EQ(tree_bytes(profile_), before);
    // No URL was copied by the trigger, in either run.
    EXPECT_EQ(count_rows(profile_ / "History", "kept_urls"), 0);
  }
}

// Returns the pid of a child that has already exited and been reaped, so no live process has it.
pid_t ended_process() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// Runs the dialog's erase in a child that is killed (SIGKILL) where the hook
// `set_hook` installs meets the cookie jar.
void erase_killed_at_the_cookies(void (*set_hook)(CommitHook)) {
  // The child installs a hook that kills the child with SIGKILL on reaching the cookie jar, then
  // runs the dialog's defaults.
  const pid_t child = ::fork();
  if (child == 0) {
    set_hook([](const fs::path& store) -> Result<> {
      if (store.filename() == "Cookies") ::raise(SIGKILL);
      return {};
    });
    Selection sel{};
    sel.keep_signed_in_hosts = {"x.com"};
    (void)erase_browser_data(Request{sel, false, {browsers::BrowserKind::Chrome}, TRACKERS, nullptr});
    ::_exit(0);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Reached only after the child was killed by SIGKILL.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
}

// A kill between the commits of a profile's databases: the backup says the
// erase did not finish, and restoring it puts every file back.
TEST_F(Erase, AKillDuringTheCommitsIsListedAsUnfinishedAndRestoresEverything) {
  const auto before = tree_bytes(profile_);
  erase_killed_at_the_cookies(set_commit_hook_for_tests);
  // The commit hook fired at the cookie jar, after History had already been committed.
  EXPECT_EQ(count_rows(profile_ / "History", "urls"), 0) << "History was committed before the kill";

  const auto listed = list_erase_backups();
  ASSERT_EQ(listed.size(), 1u);
  // The manifest was left without its finished mark, so the listing shows it as unfinished and
  // counts its size.
  EXPECT_TRUE(listed[0].unfinished);
  EXPECT_GT(listed[0].size_bytes, 0u);
  // Restoring that backup puts back the History that was committed before the kill.
  auto restored = restore_backup(listed[0].folder);
  ASSERT_TRUE(restored.ok) << restored.error;
  EXPECT_TRUE(restored.value.at(0).restored) << restored.value[0].message;
  EXPECT_EQ(tree_bytes(profile_), before);

  // A finished erase is not listed as unfinished.
  (void)run(Selection{});
  // Skips the earlier backup and checks that any backup made by the finished erase is not marked
  // unfinished.
  for (const auto& b : list_erase_backups()) {
    if (b.folder != listed[0].folder) {
      EXPECT_FALSE(b.unfinished);
    }
  }
}

// A kill while the backup is copied: the half-made backup is never listed,
// nothing was erased, and the next erase removes it.
TEST_F(Erase, AKillDuringTheBackupLeavesNothingListedAndTheNextEraseRemovesIt) {
  const auto before = tree_bytes(profile_);
  // With the copy hook, the kill comes while the cookie jar is being copied, before any store is
  // changed.
  erase_killed_at_the_cookies(set_copy_hook_for_tests);
  EXPECT_EQ(tree_bytes(profile_), before);
  std::vector<fs::path> left;
  for (auto& e : fs::directory_iterator(backups_)) left.push_back(e.path());
  ASSERT_EQ(left.size(), 1u);
  // The History copy had been made before the kill.
  EXPECT_TRUE(fs::exists(left[0] / "1-Chrome/History")) << "the first store's copy was made";
  // The half-made backup has no finished manifest, so it is not listed.
  EXPECT_TRUE(list_erase_backups().empty());

  const auto report = run(Selection{});
  ASSERT_TRUE(report.backup);
  // Only the new backup is left (it may take the same name within a second).
  std::vector<fs::path> now;
  for (auto& e : fs::directory_iterator(backups_)) now.push_back(e.path());
  // Only the new backup remains; the leftover from the killed run is gone.
  EXPECT_EQ(now, std::vector<fs::path>{*report.backup});
  ASSERT_EQ(list_erase_backups().size(), 1u);
  EXPECT_FALSE(list_erase_backups()[0].unfinished);
}

// What ended runs left (a backup killed while it was copied, one killed
// before its first entry was listed, a dry run's private copies) goes with
// the next erase; a dry run sweeps only its own kind.
TEST_F(Erase, TheNextEraseSweepsWhatEndedRunsLeft) {
  const pid_t gone = ended_process();
  // A backup-shaped folder holding a copy but no manifest, as a kill during copying leaves it.
  const fs::path copying = backups_ / "2026-01-01_00-00-00";
  fixtures::write_file(copying / "1-Chrome/History", "half a copy");
  const fs::path unlisted = backups_ / "2026-01-02_00-00-00";
  fs::create_directories(unlisted);
  // A manifest with no entries, naming the pid of a process that has ended.
  fixtures::write_file(unlisted / "manifest.json", Json{{"created_unix", 1}, {"pid", gone}, {"entries", Json::array()}}.dump());
  // A folder not shaped like a backup; the sweep must leave it.
  const fs::path own_folder = backups_ / "notes";
  fixtures::write_file(own_folder / "mine.txt", "the user's");
  // A dry run's temp folder, tagged with the ended pid.
  const fs::path dry_left = platform::temp_dir() / ("cw-erase-" + std::to_string(gone) + "-abcdef");
  fixtures::write_file(dry_left / "History", "a dry run's copy");
  // A dry run's temp folder tagged with the parent's pid, which is alive, so it must stay.
  const fs::path dry_live = platform::temp_dir() / ("cw-erase-" + std::to_string(::getppid()) + "-abcdef");
  fixtures::write_file(dry_live / "History", "a running dry run's copy");

  (void)run(Selection{}, /*dry_run=*/true);
  EXPECT_FALSE(fs::exists(dry_left));
  EXPECT_TRUE(fs::exists(dry_live));
  EXPECT_TRUE(fs::exists(copying)) << "a dry run changes nothing in the backups folder";

  const auto report = run(Selection{});
  ASSERT_TRUE(report.backup);
  // The real erase removes both leftovers, keeps the user's own folder and writes its new backup.
  EXPECT_FALSE(fs::exists(copying));
  EXPECT_FALSE(fs::exists(unlisted));
  EXPECT_TRUE(fs::exists(own_folder / "mine.txt"));
  EXPECT_TRUE(fs::exists(*report.backup / "manifest.json"));
  // The temp folder lies outside the temp home, so the test removes it itself.
  fs::remove_all(dry_live);
}

TEST_F(Erase, DeletingABackupOverwritesItsFilesAndRemovesNothingElse) {
  const auto first = run(only(Category::History));
  const auto second = run(only(Category::Autofill));
  ASSERT_TRUE(first.backup && second.backup);
  ASSERT_NE(*first.backup, *second.backup);
  // Through a descriptor kept open, the removed copy's bytes are seen to be zeros.
  const int held = ::open((*first.backup / "1-Chrome/History").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  const auto size = fs::file_size(*first.backup / "1-Chrome/History");
  const fs::path link = root_ / "link-to-backup";
  // A link to the second backup, which must be refused as a target.
  fs::create_symlink(*second.backup, link);

  struct Refusal {
    fs::path target;
    std::string message;
  };
  // The profile and the home have no manifest.json, and the link is refused as a link.
  for (const auto& r : std::vector<Refusal>{{profile_, "manifest.json"}, {link, "is a link"}, {home_, "manifest.json"}}) {
    auto gone = delete_backup(r.target);
    ASSERT_FALSE(gone.ok) << r.target;
    EXPECT_NE(gone.error.find(r.message), std::string::npos) << gone.error;
  }
  // The refused deletes left the profile alone.
  EXPECT_TRUE(fs::exists(profile_ / "History"));

  auto gone = delete_backup(*first.backup);
  ASSERT_TRUE(gone.ok) << gone.error;
  EXPECT_FALSE(fs::exists(*first.backup));
  std::string bytes(size, 'x');
  // Reads the whole old length through the held descriptor. The delete must have overwritten those
  // bytes with zeros before removing the file.
  ASSERT_EQ(::pread(held, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(size));
  ::close(held);
  EXPECT_EQ(bytes, std::string(size, '\0'));
  const auto listed = list_erase_backups();
  ASSERT_EQ(listed.size(), 1u);
  // Only the second backup is still listed.
  EXPECT_EQ(listed[0].folder, *second.backup);
}

// Another user (not root) reaching this user's profile and backup: the erase
// and the restore are refused and nothing changes.
TEST_F(Erase, AnotherUserIsRefusedTheProfileAndTheBackup) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  const auto report = run(only(Category::Autofill));
  ASSERT_TRUE(report.backup);
  ::chmod(root_.c_str(), 0755);  // the other user may look, not write
  const auto before = tree_bytes(profile_);
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    // The group goes first; after the effective uid is dropped, setegid would no longer be
    // allowed. Exit code 3 marks that failure.
    if (::setegid(65534) != 0 || ::seteuid(65534) != 0) ::_exit(3);
    // Both calls run as the other user. Each outcome is written to the pipe, on one line each.
    const auto r = run(Selection{});
    auto restored = restore_backup(*report.backup);
    const std::string text = (r.profiles.empty() ? std::string("none") : r.profiles[0].message) + "\n" +
                             (restored.ok ? std::string("restored") : restored.error);
    (void)!::write(out[1], text.data(), text.size());
    ::_exit(0);
  }
  ASSERT_GT(child, 0);
  ::close(out[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The child must have exited normally with 0, which means it got as far as writing.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // The erase refuses the profile because of its owner.
  EXPECT_NE(text.find("the profile belongs to another user; run as that user; nothing was erased\n"), std::string::npos)
      << text;
  // The backups folder is private: the other user cannot even look at the backup.
  EXPECT_NE(text.find("\nnothing was restored: cannot read "), std::string::npos) << text;
  // Nothing in the profile changed.
  EXPECT_EQ(tree_bytes(profile_), before);
}

}  // namespace
}  // namespace cw::erase
