// The "AI prompts" section of the terminal report: what each finding is and
// the other stores that hold the same text.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/report.h"

namespace cw::cli {
namespace {

// Builds one flagged-prompt record with every field the section reads fixed, except the prompt,
// the kind and the list of other stores; the two findings in the test therefore differ only where
// the assertions look.
Json finding(const std::string& prompt, const std::string& kind, Json also) {
  return Json{{"source", "browser_ai_localstorage"}, {"source_label", "Claude (web) via Chrome"},
              {"source_emoji", "x"},                 {"project", nullptr},
              {"session_id", nullptr},               {"prompt", prompt},
              {"timestamp_unix", nullptr},           {"category", "Pregnancy"},
              {"category_emoji", "x"},               {"score", 9},
              {"reason", "r"},                       {"kind", kind},
              {"path", "/p/000003.log"},             {"also_found_in", std::move(also)}};
}

TEST(ReportAiPrompts, NamesDraftsAndTheOtherStoresOfATextOnce) {
  // Two other stores hold the same text: one with a path and one whose path is null. Both labels
  // are expected on one "also in" line, comma-separated and in list order, so a null path does not
  // drop a store.
  const Json also = Json::parse(R"([{"source":"browser_ai_localstorage","source_label":"Claude (web) via Chromium",
                                    "path":"/q/000003.log"},{"source":"browser_ai_indexeddb",
                                    "source_label":"Claude (web) via Brave","path":null}])");
  std::ostringstream out;
  print_ai_prompts(out, Json{{"flagged", Json::array({finding("I think I am pregnant and scared", "draft", also),
                                                      finding("how do I file for bankruptcy now", "typed prompt",
                                                              Json::array())})},
                             {"total_prompts_scanned", 2},
                             {"total_files_scanned", 3}});
  const std::string text = out.str();
  // The draft finding prints its kind on its own indented line, directly followed by the also-in
  // line with no other line between them.
  EXPECT_NE(text.find("     draft\n     also in: Claude (web) via Chromium, Claude (web) via Brave\n"), std::string::npos)
      << text;
  // The search starts at the second finding's text; its also_found_in is empty, so no "also in"
  // line may follow it.
  EXPECT_EQ(text.find("also in", text.find("bankruptcy")), std::string::npos) << text;
  // The kind text "typed prompt" must not appear anywhere, while "draft" does, so not every kind
  // value gets printed.
  EXPECT_EQ(text.find("typed prompt"), std::string::npos) << text;
}

}  // namespace
}  // namespace cw::cli
