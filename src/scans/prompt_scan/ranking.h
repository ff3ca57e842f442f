// Ordering, de-duplicating, model re-judging, counting and cutting the
// prompt scan's findings. Works on records only; the classifier is passed
// in, so nothing here starts a process by itself.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scans/prompt_scan/ai_prompt.h"
#include "classifier/classifier.h"

namespace cw::prompt_scan {

inline constexpr auto MODEL_MIN_LEFT = std::chrono::milliseconds(700);
inline constexpr auto MODEL_PER_REQUEST = std::chrono::milliseconds(1200);
inline constexpr std::size_t MODEL_MIN_PROMPT_BYTES = 25;

// Higher score first; on equal scores a timestamp before none, newer first;
// otherwise the order is kept.
void rank(std::vector<AiPrompt>& flagged);
// One entry per distinct text: first every entry whose prompt equals that of
// an earlier entry byte for byte is dropped, then every entry whose prompt
// has the same distinct-text key as an earlier one. Each dropped entry's
// store (source, label and path, and the stores it lists) is added to the
// kept entry's also_found_in, unless the kept entry names it already.
void dedupe(std::vector<AiPrompt>& flagged);

// The form two copies of one typed text share: ASCII letters lower-cased,
// white space runs made one space and trimmed, and the closing marks
// . , ; : ! ? " ' at the end left off.
std::string distinct_text_key(std::string_view prompt);
// Lets the model re-judge the best entries with classifier::rejudge (at most
// 2 x top_n usable answers, only with 700 ms left, not the encrypted-cache
// summary, not texts under 25 bytes), then ranks and de-duplicates. Each
// entry the model answered for names it as its judge. True when the model
// gave at least one usable answer; then the rule-based judge's findings it
// did not reach are dropped (that judge only stands in for a missing model).
bool model_pass(std::vector<AiPrompt>& flagged, std::uint32_t top_n, Deadline deadline,
                const classifier::Classifier& classify);
// Per source label and per category label, highest count first.
void count_findings(AiPromptScan& scan);

}  // namespace cw::prompt_scan
