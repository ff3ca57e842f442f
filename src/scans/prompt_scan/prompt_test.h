// The one prompt test every typed text goes through, in the scan and in
// `clearwarden classify-text` alike: does it read like a sentence a person
// typed, and if so which sensitive category does it touch. The catalog's
// patterns are asked first; where they find nothing and no on-device model
// judges this run, the rule-based judge (sensitivity/prompt_judge.h) may
// still place it. Every verdict names the judge that decided. Pure: no I/O.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cw::prompt_scan {

// The judges a finding can name.
inline constexpr std::string_view CATALOG_JUDGE = "sensitivity catalog";
inline constexpr std::string_view MODEL_JUDGE = "on-device model";
// (The rule-based judge's name is sensitivity::RULE_BASED_JUDGE, "rule-based".)

struct PromptVerdict {
  std::string category;  // the catalog row's display label
  std::string emoji;
  std::uint8_t score = 0;
  std::string reason;
  std::string judge;  // which judge decided
};

enum class RuleJudge : bool { Off, On };

// Nothing when the text does not read like a typed prompt or no judge finds
// a sensitive topic in it. The catalog is matched on the lower-cased text;
// the rule-based judge runs only after the catalog found nothing and only
// with RuleJudge::On.
std::optional<PromptVerdict> test_prompt(std::string_view text, RuleJudge rule_judge);

}  // namespace cw::prompt_scan
