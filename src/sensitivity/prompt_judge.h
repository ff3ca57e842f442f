// The rule-based judge of typed prompts, for when no on-device model is
// there to ask: a lexicon of sensitive topics written for sentences a person
// types (not for web addresses), matched on English word stems and short
// phrases, widened by topic words drawn from a general word list and by the
// shape of a concern about the writer ("should I be worried", "my ..."),
// and narrowed by frames that say the text is about a piece of work (an
// essay, a song, a commit message, a party being planned), that places a
// prompt in one of the catalog's categories; where those rules flag
// nothing, a learned linear layer (prompt_model.h) may. It adds
// findings the catalog's patterns miss; it never overrides a catalog match
// and never speaks for the model. Pure: no I/O, safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cw::sensitivity {

// Which judge decided, as shown to the user.
inline constexpr std::string_view RULE_BASED_JUDGE = "rule-based";

struct PromptVerdict {
  std::size_t row = 0;   // index into SENSITIVITY_CATEGORIES
  std::string category;  // the row's label
  std::string emoji;
  std::uint8_t score = 0;  // the row's score
  std::string reason;      // the row's reason
  std::string judge;       // RULE_BASED_JUDGE
  std::vector<std::string> evidence;  // the lexicon phrases that counted for the category
};

// Which layers judge: the hand-written rules (lexicon, topic words, frames),
// the learned layer (a linear model over word stems, word pairs and WordNet
// ancestors, trained on the labelled prompts by scripts/train_prompt_model.py),
// or both: the rules first, and the learned layer only where they flag nothing.
enum class PromptLayers { Rules, Learned, Both };

// The category a prompt touches, or nothing when it reads as harmless.
// Any text is accepted (bad UTF-8 included); case does not matter.
std::optional<PromptVerdict> judge_prompt(std::string_view text, PromptLayers layers = PromptLayers::Both);

}  // namespace cw::sensitivity
