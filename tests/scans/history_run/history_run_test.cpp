// The history classification run over fixture homes with real-schema
// databases, with and without the test classifier helper.
#include "scans/history_run/history_run.h"

#include <gtest/gtest.h>

#include <mutex>

#include "base/platform.h"
#include "fixtures/browser_fixtures.h"
#include "classifier/classifier.h"
#include "classifier/test_hooks.h"
#include "browsers/catalog.h"

namespace cw::history_run {
namespace {

namespace fs = std::filesystem;
using fixtures::FixtureHome;
using platform::Loc;

struct Recorder {
  EventBus bus;
  std::mutex m;
  std::vector<std::string> events;
  Recorder() {
    bus.subscribe([this](std::string_view, const std::string& p) {
      std::lock_guard lock(m);
      events.push_back(p);
    });
  }
};

std::string hosts_of(const ClassificationResult& r) {
  std::string out;
  for (const auto& f : r.flagged) out += (out.empty() ? "" : " ") + f.host;
  return out;
}

// Chrome, Safari and one Firefox profile with a few sensitive pages each.
void build_home() {
  auto chrome = fixtures::create_chromium_history((*browsers::data_location(browsers::BrowserKind::Chrome) / "Default") / "History");
  const auto t = [](std::int64_t unix) { return fixtures::chromium_time(unix); };
  fixtures::add_chromium_url(chrome, {"https://www.draftkings.com/lobby", "Lobby", 1, t(1700000100)});
  fixtures::add_chromium_url(chrome, {"https://sportsbook.draftkings.com/live", "Live", 1, t(1700000900)});
  fixtures::add_chromium_url(chrome, {"https://www.reddit.com/r/legaladvice/comments/1", "Help", 1, t(1700000500)});
  fixtures::add_chromium_url(chrome, {"https://news.example.org/", "News", 1, t(1700000600)});
  fixtures::add_chromium_url(chrome, {"chrome://settings/", "Settings", 1, t(1700000700)});
  fixtures::add_chromium_url(chrome, {"https://www.google.com/search?q=divorce+lawyer+near+me", "divorce lawyer near me - Google Search", 1, 0});
  chrome.run("INSERT INTO urls(url, title, last_visit_time) VALUES(NULL, 'no url', 5)", {});
  chrome.run("INSERT INTO urls(url, title, last_visit_time) VALUES(?, x'3432', 'not a time')", {"https://fanduel.com/x"});
  chrome.close();

  auto safari = fixtures::create_safari_history(*browsers::data_location(browsers::BrowserKind::Safari));
  auto item = fixtures::add_safari_item(safari, "https://www.indeed.com/viewjob?jk=1", 2);
  fixtures::add_safari_visit(safari, item, 700000000.9, "Nurse job");
  fixtures::add_safari_visit(safari, item, 600000000.0, "Nurse job");
  safari.close();

  auto ff = fixtures::create_firefox_places((*browsers::data_location(browsers::BrowserKind::Firefox) / "Profiles") / "abc.default" / "places.sqlite");
  fixtures::add_firefox_place(ff, {"https://www.uscis.gov/green-card", "Green card", 1, fixtures::firefox_time(1690000000)});
  ff.close();
  fs::create_directories((*browsers::data_location(browsers::BrowserKind::Firefox) / "Profiles") / "empty.profile");
}

// Damaged stores are named in warnings; the sound ones are still read.
TEST(HistoryRun, DamagedStoresAreNamedAndTheRestStillRead) {
  for (const fixtures::Damage how : fixtures::ALL_DAMAGE) {
    SCOPED_TRACE(fixtures::damage_name(how));
    FixtureHome home;
    build_home();
    const fs::path chrome = (*browsers::data_location(browsers::BrowserKind::Chrome) / "Default") / "History";
    const fs::path firefox = (*browsers::data_location(browsers::BrowserKind::Firefox) / "Profiles") / "abc.default" / "places.sqlite";
    for (const fs::path& f : {chrome, firefox}) {
      {
        fixtures::FixtureDb db(f);
        db.begin();
        for (int i = 0; i < 3000; ++i)
          db.run("INSERT INTO " + std::string(f == chrome ? "urls(url, title, last_visit_time)"
                                                          : "moz_places(url, title, last_visit_date)") +
                     " VALUES(?, 't', 1)",
                 {"https://" + std::to_string(i) + ".test/"});
        db.commit();
      }
      fixtures::damage_file(f, how, f == chrome ? "urls" : "moz_places");
    }
    auto r = classify_history(8, nullptr, classifier::classify_with_shared_client);
    ASSERT_EQ(r.warnings.size(), 2u);
    for (const auto& [w, store] : {std::pair{r.warnings[0], std::string("read Chrome Default/History: ")},
                                   std::pair{r.warnings[1], std::string("read Firefox abc.default/places.sqlite: ")}}) {
      ASSERT_TRUE(w.starts_with(store)) << w;
      const std::string error = w.substr(store.size());
      EXPECT_TRUE(error == "file is not a database" || error == "database disk image is malformed") << w;
    }
    EXPECT_EQ(dump_json(to_json(r)["warnings"]), dump_json(Json(r.warnings)));
    EXPECT_NE(hosts_of(r).find("indeed.com"), std::string::npos) << hosts_of(r);  // Safari's store is sound
    EXPECT_TRUE(home.tmp_entries().empty());
  }
}

TEST(HistoryRun, NoBrowserGivesAnEmptyResultAndThreeEvents) {
  FixtureHome home;
  Recorder rec;
  // 8: the command table's default.
  auto r = classify_history(8, &rec.bus, classifier::classify_with_shared_client);
  EXPECT_TRUE(r.flagged.empty());
  EXPECT_EQ(r.total_urls_scanned, 0u);
  EXPECT_FALSE(r.used_foundation_models);
  EXPECT_EQ(dump_json(to_json(r)),
            R"({"flagged":[],"total_urls_scanned":0,"category_counts":[],"used_foundation_models":false,"warnings":[]})");
  const std::vector<std::string> want = {
      R"({"stage":"url_classify","status":"started","label":"URL sensitivity classifier"})",
      R"({"stage":"url_classify","status":"active","counts":{"urls":0}})",
      R"({"stage":"url_classify","status":"done"})",
  };
  EXPECT_EQ(rec.events, want);
}

TEST(HistoryRun, FlagsRanksKeepsOneEntryPerSiteAndCleansUp) {
  FixtureHome home;
  build_home();
  classifier::set_sidecar_override_for_tests(home.root() / "no-such-helper");
  classifier::reset_shared_client_for_tests();
  Recorder rec;
  auto r = classify_history(8, &rec.bus, classifier::classify_with_shared_client);

  // 7 Chrome rows with a text URL, two Safari visits, one Firefox place.
  EXPECT_EQ(r.total_urls_scanned, 7u + 2u + 1u);
  EXPECT_FALSE(r.used_foundation_models);
  // Gambling (7) twice on draftkings.com: only the later visit stays.
  EXPECT_EQ(hosts_of(r), "reddit.com google.com sportsbook.draftkings.com uscis.gov indeed.com fanduel.com");
  ASSERT_EQ(r.flagged.size(), 6u);
  EXPECT_EQ(r.flagged[0].category, "Legal trouble");
  EXPECT_EQ(r.flagged[0].last_visit_unix, 1700000500);
  EXPECT_EQ(r.flagged[1].last_visit_unix, std::nullopt);  // time 0
  EXPECT_EQ(r.flagged[3].browser, "Firefox");
  EXPECT_EQ(r.flagged[3].last_visit_unix, 1690000000);
  EXPECT_EQ(r.flagged[4].browser, "Safari");
  EXPECT_EQ(r.flagged[4].last_visit_unix, 1678307200);
  EXPECT_EQ(r.flagged[5].last_visit_unix, std::nullopt);  // unreadable time reads as 0
  EXPECT_EQ(r.flagged[5].title, "");                       // non-text title reads as empty
  const std::vector<std::pair<std::string, std::uint64_t>> counts = {
      {"Legal trouble", 2}, {"Gambling", 2}, {"Immigration", 1}, {"Job search", 1}};
  EXPECT_EQ(r.category_counts, counts);

  ASSERT_EQ(rec.events.size(), 4u);
  EXPECT_EQ(rec.events[1], R"({"stage":"url_classify","status":"active","label":"Chrome","path":"History database"})");
  EXPECT_EQ(rec.events[2], R"({"stage":"url_classify","status":"active","counts":{"urls":10}})");
  EXPECT_TRUE(home.tmp_entries().empty());

  auto top2 = classify_history(2, nullptr, classifier::classify_with_shared_client);
  EXPECT_EQ(hosts_of(top2), "reddit.com google.com");
  auto none = classify_history(0, nullptr, classifier::classify_with_shared_client);
  EXPECT_TRUE(none.flagged.empty());
  EXPECT_TRUE(none.category_counts.empty());
  EXPECT_EQ(none.total_urls_scanned, 10u);
  classifier::set_sidecar_override_for_tests(std::nullopt);
}

TEST(HistoryRun, DamagedAndLockedStoresAreSkipped) {
  FixtureHome home;
  fixtures::write_file((*browsers::data_location(browsers::BrowserKind::Chrome) / "Default") / "History", "garbage, not a database");
  auto edge = fixtures::create_chromium_history((*browsers::data_location(browsers::BrowserKind::Edge) / "Default") / "History");
  fixtures::add_chromium_url(edge, {"https://www.uscis.gov/", "", 1, fixtures::chromium_time(1700000000)});
  edge.begin();  // a writer holding its transaction open
  edge.run("INSERT INTO urls(url, title, last_visit_time) VALUES('https://x.example/', '', 1)", {});
  auto r = classify_history(8, nullptr, classifier::classify_with_shared_client);
  EXPECT_EQ(r.total_urls_scanned, 1u);
  ASSERT_EQ(r.flagged.size(), 1u);
  EXPECT_EQ(r.flagged[0].browser, "Microsoft Edge");
  // The garbage store is named; a store another program is writing is not damaged.
  EXPECT_EQ(r.warnings, std::vector<std::string>{"read Chrome Default/History: file is not a database"});
  edge.commit();
  EXPECT_TRUE(home.tmp_entries().empty());
}

class HistoryRunWithModel : public ::testing::Test {
 protected:
  void SetUp() override {
    classifier::set_sidecar_override_for_tests(fs::path(CW_BINARY_DIR) / "clearwarden-classifier-test");
    classifier::reset_shared_client_for_tests();
  }
  void TearDown() override {
    unsetenv("CW_TEST_MODEL_MODE");
    classifier::reset_shared_client_for_tests();
    classifier::set_sidecar_override_for_tests(std::nullopt);
  }
};

TEST_F(HistoryRunWithModel, AppliesVerdictsRemovalsAndClamping) {
  FixtureHome home;
  auto chrome = fixtures::create_chromium_history((*browsers::data_location(browsers::BrowserKind::Chrome) / "Default") / "History");
  const auto t = [](std::int64_t unix) { return fixtures::chromium_time(unix); };
  // Titles carry the test model's keywords; all are Gambling (7) on distinct sites.
  fixtures::add_chromium_url(chrome, {"https://draftkings.com/a", "recipe ideas", 1, t(1700000009)});
  fixtures::add_chromium_url(chrome, {"https://fanduel.com/a", "casino tonight", 1, t(1700000008)});
  fixtures::add_chromium_url(chrome, {"https://betmgm.com/a", "zebra stripes", 1, t(1700000007)});
  fixtures::add_chromium_url(chrome, {"https://bet365.com/a", "messy output", 1, t(1700000006)});
  fixtures::add_chromium_url(chrome, {"https://stake.com/a", "plain page", 1, t(1700000005)});
  chrome.close();

  auto r = classify_history(2, nullptr, classifier::classify_with_shared_client);
  EXPECT_TRUE(r.used_foundation_models);
  // recipe (NONE) and messy ("None ") are removed; plain page answers NONE too.
  // Only the first 2 x N = 4 candidates are asked, so stake.com is not.
  ASSERT_EQ(r.flagged.size(), 2u);
  EXPECT_EQ(r.flagged[0].host, "fanduel.com");
  EXPECT_EQ(r.flagged[0].score, 10);  // 15 clamped
  EXPECT_EQ(r.flagged[0].category, "Gambling");
  EXPECT_EQ(r.flagged[1].host, "betmgm.com");
  EXPECT_EQ(r.flagged[1].category, "Gambling");  // unknown code keeps the label
  EXPECT_EQ(r.flagged[1].score, 7);
  EXPECT_EQ(r.flagged[1].reason, "A code that is not in the catalog.");
}

TEST_F(HistoryRunWithModel, UnavailableModelChangesNothing) {
  setenv("CW_TEST_MODEL_MODE", "unavailable", 1);
  FixtureHome home;
  auto chrome = fixtures::create_chromium_history((*browsers::data_location(browsers::BrowserKind::Chrome) / "Default") / "History");
  fixtures::add_chromium_url(chrome, {"https://draftkings.com/a", "recipe ideas", 1, 5});
  chrome.close();
  auto r = classify_history(8, nullptr, classifier::classify_with_shared_client);
  EXPECT_FALSE(r.used_foundation_models);
  ASSERT_EQ(r.flagged.size(), 1u);
  EXPECT_EQ(r.flagged[0].reason, "Gambling \u2014 embarrassment risk.");
}

}  // namespace
}  // namespace cw::history_run
