// The prompt test: heuristics, then the catalog, then the rule-based judge.
#include "scans/prompt_scan/prompt_test.h"

#include "base/text.h"
#include "scans/prompt_scan/heuristics.h"
#include "sensitivity/matcher.h"
#include "sensitivity/prompt_judge.h"

namespace cw::prompt_scan {

std::optional<PromptVerdict> test_prompt(std::string_view text, RuleJudge rule_judge) {
  if (!looks_like_human_prompt(text)) return std::nullopt;
  if (const auto match = sensitivity::match_haystack(is_ascii(text) ? ascii_lower(text) : lower_full(text),
                                                     sensitivity::TextKind::Sentence))
    return PromptVerdict{match->label, match->emoji, match->score, match->reason, std::string(CATALOG_JUDGE)};
  if (rule_judge == RuleJudge::Off) return std::nullopt;
  if (auto verdict = sensitivity::judge_prompt(text))
    return PromptVerdict{std::move(verdict->category), std::move(verdict->emoji), verdict->score,
                         std::move(verdict->reason), std::move(verdict->judge)};
  return std::nullopt;
}

}  // namespace cw::prompt_scan
