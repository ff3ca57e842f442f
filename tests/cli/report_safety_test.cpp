// Every section of the terminal report prints text from the scanned files
// harmlessly: no escape, bell or other control byte reaches the terminal, and
// the output is valid UTF-8 whatever bytes the files held.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "base/platform.h"
#include "base/task_pool.h"
#include "base/text.h"
#include "cli/full_scan.h"
#include "cli/report.h"
#include "fixtures/browser_fixtures.h"
#include "browsers/catalog.h"

namespace cw::cli {
namespace {

namespace fs = std::filesystem;

// A title as a hostile page or file could leave it: clear-screen, a
// window-title command ended by a bell, a C1 control and invalid bytes.
const std::string kHostile = "Flu \x1b[2J\x1b]0;owned\x07 \xc2\x9b" "31m \xff\xfe end";

void expect_harmless(const std::string& text, const char* section) {
  EXPECT_TRUE(is_valid_utf8(text)) << section;
  for (unsigned char c : text) {
    if (c == '\n') continue;
    EXPECT_FALSE(c < 0x20 || c == 0x7f) << section << ": control byte " << int(c);
  }
  EXPECT_EQ(text.find("\xc2\x9b"), std::string::npos) << section;
  EXPECT_NE(text.find("end"), std::string::npos) << section << "\n" << text;
}

TEST(ReportSafety, EverySectionPrintsForeignTextHarmlessly) {
  {
    std::ostringstream out;
    const Json flagged = Json::array({Json{{"url", "https://x.test/" + kHostile},
                                           {"title", kHostile},
                                           {"host", "x.test" + kHostile},
                                           {"last_visit_unix", 0},
                                           {"browser", kHostile},
                                           {"category", kHostile},
                                           {"emoji", kHostile},
                                           {"score", 9},
                                           {"reason", kHostile}}});
    print_history(out, Json{{"flagged", flagged}, {"total_urls_scanned", 1}, {"used_foundation_models", false}});
    expect_harmless(out.str(), "history");
  }
  {
    std::ostringstream out;
    const Json tool = Json{{"key", "k"},          {"label", kHostile},      {"icon", "i"},
                           {"installed", true},    {"data_path", kHostile}, {"disk_bytes", 10},
                           {"conversation_count", 1}, {"last_active_unix", 0}, {"notes", Json::array({kHostile})}};
    print_ai_history(out, Json{{"tools", Json::array({tool})}, {"installed_count", 1}, {"total_disk_bytes", 10},
                               {"total_conversations", 1}});
    expect_harmless(out.str(), "AI tools");
  }
  {
    std::ostringstream out;
    const Json prompt = Json{{"source", "s"},        {"source_label", kHostile}, {"source_emoji", kHostile},
                             {"project", kHostile},  {"session_id", nullptr},   {"prompt", kHostile},
                             {"timestamp_unix", 0},  {"category", kHostile},    {"category_emoji", kHostile},
                             {"score", 8},           {"reason", kHostile},      {"kind", kHostile},
                             {"also_found_in", Json::array({Json{{"source", kHostile}, {"source_label", kHostile},
                                                                  {"path", kHostile}}})}};
    print_ai_prompts(out, Json{{"flagged", Json::array({prompt})},
                               {"total_prompts_scanned", 1},
                               {"total_files_scanned", 1},
                               {"category_counts", Json::array({Json::array({kHostile, 1})})},
                               {"source_counts", Json::array({Json::array({kHostile, 1})})}});
    expect_harmless(out.str(), "AI prompts");
  }
  {
    std::ostringstream out;
    const Json browser = Json{{"browser", kHostile},
                              {"installed", true},
                              {"profile_path", kHostile},
                              {"history_total", 1},
                              {"history_oldest_unix", 0},
                              {"top_sites", Json::array({Json{{"host", kHostile}, {"visit_count", 1}}})},
                              {"recent_searches", Json::array({Json{{"query", kHostile}, {"last_used_unix", 0}}})},
                              {"top_trackers", Json::array({Json{{"host", kHostile}, {"cookie_count", 1}}})},
                              {"warnings", Json::array({kHostile})}};
    print_browsers(out, Json{{"browsers", Json::array({browser})}, {"installed_count", 1}}, Json(50));
    expect_harmless(out.str(), "browsers");
  }
  {
    // A section whose record is not the expected shape prints its scalars.
    std::ostringstream out;
    print_ai_history(out, Json{{kHostile, kHostile}});
    expect_harmless(out.str(), "scalars");
  }
}

// The whole report of a real scan, when a page title and a profile folder's
// name hold bytes that are not UTF-8 (and that folder's store is damaged, so
// its name also reaches the warnings).
TEST(ReportSafety, WholeReportIsValidUtf8WithInvalidBytesInATitleAndAFolderName) {
  namespace fx = cw::fixtures;
  fx::FixtureHome home;
  {
    auto h = fx::create_chromium_history((*browsers::data_location(browsers::BrowserKind::Chrome) / "Default") / "History");
    fx::add_chromium_url(h, {"https://www.reddit.com/r/legaladvice/comments/1", "Help \xff\xfe with \xc3\x28 lease",
                             1, fx::chromium_time(1700000000)});
  }
  const fs::path folder = (*browsers::data_location(browsers::BrowserKind::Firefox) / "Profiles") / "ab\xff\xfe.default";
  {
    auto db = fx::create_firefox_places(folder / "places.sqlite");
    db.begin();
    for (int i = 0; i < 2000; ++i)
      fx::add_firefox_place(db, {"https://" + std::to_string(i) + ".test/", "Page \x80", 1, fx::firefox_time(1690000000)});
    db.commit();
  }
  fx::damage_file(folder / "places.sqlite", fx::Damage::CorruptPage, "moz_places");

  EventBus bus;
  TaskPool pool;
  commands::CommandContext ctx{bus, pool, {}};
  const FullScan scan = run_full_scan(ctx);
  std::ostringstream out;
  print_report(out, scan);
  const std::string report = out.str();
  EXPECT_TRUE(is_valid_utf8(report)) << report;
  EXPECT_NE(report.find("with"), std::string::npos) << report;          // the title was printed
  EXPECT_NE(report.find("ab\xef\xbf\xbd"), std::string::npos) << report;  // the folder name, repaired
  EXPECT_NE(report.find("warning: read Firefox ab"), std::string::npos) << report;
}

}  // namespace
}  // namespace cw::cli
