// The classify-text debugging entry. Reads nothing but its argument and
// writes only to standard output and error.
#include "cli/classify_text.h"

#include <iostream>

#include "base/json.h"
#include "base/text.h"
#include "scans/prompt_scan/heuristics.h"
#include "sensitivity/matcher.h"
#include "sensitivity/prompt_judge.h"

namespace cw::cli {

int run_classify_text(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::cerr << "usage: clearwarden classify-text TEXT\n";
    return 2;
  }
  const std::string& text = args[0];
  if (!prompt_scan::looks_like_human_prompt(text)) return 0;
  Json out = Json::object();
  if (const auto match = sensitivity::match_haystack(ascii_lower(text))) {
    out = {{"flagged", true},     {"category", match->label}, {"emoji", match->emoji},
           {"score", match->score}, {"reason", match->reason}, {"judge", "sensitivity catalog"}};
  } else if (const auto verdict = sensitivity::judge_prompt(text)) {
    // No model runs on this platform, so the rule-based judge has the last word.
    out = {{"flagged", true},       {"category", verdict->category}, {"emoji", verdict->emoji},
           {"score", verdict->score}, {"reason", verdict->reason},     {"judge", verdict->judge}};
  } else {
    return 0;
  }
  std::cout << dump_json(out) << "\n";
  return 0;
}

}  // namespace cw::cli
