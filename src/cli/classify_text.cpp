// The classify-text debugging entry. Reads nothing but its argument and
// writes only to standard output and error.
#include "cli/classify_text.h"

#include <iostream>

#include "base/json.h"
#include "scans/prompt_scan/prompt_test.h"

namespace cw::cli {

int run_classify_text(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::cerr << "usage: clearwarden classify-text TEXT\n";
    return 2;
  }
  // No model is asked here, so the rule-based judge has the last word.
  const auto verdict = prompt_scan::test_prompt(args[0], prompt_scan::RuleJudge::On);
  if (!verdict) return 0;
  const Json out = {{"flagged", true},       {"category", verdict->category}, {"emoji", verdict->emoji},
                    {"score", verdict->score}, {"reason", verdict->reason},     {"judge", verdict->judge}};
  std::cout << dump_json(out) << "\n";
  return 0;
}

}  // namespace cw::cli
