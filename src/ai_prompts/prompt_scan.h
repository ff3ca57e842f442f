// The time-boxed prompt scan behind `classify_ai_prompts`: one pass over the
// AI apps' local sources and the browsers' traces of AI sites within 8
// seconds, then ranking, de-duplication, the optional model pass, counts and
// the cut to the requested number. Reads only; never fails.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "ai_prompts/ai_prompt.h"
#include "ai_prompts/ranking.h"
#include "base/json.h"
#include "base/scan_progress.h"

namespace cw::ai_prompts {

inline constexpr auto SCAN_BUDGET = std::chrono::seconds(8);
inline constexpr std::uint32_t DEFAULT_TOP_N = 8;

// topN defaults to 8, the model pass (use_fm) to on; the model is asked
// through the process-wide classifier client.
AiPromptScan run_scan(std::optional<std::uint32_t> top_n, std::optional<bool> use_fm, const EventBus& events);

// The same run with the classifier and the budget given (tests and
// benchmarks).
AiPromptScan run_scan_with(std::uint32_t top_n, bool use_fm, const EventBus& events, const Classifier& classify,
                           Clock::duration budget = SCAN_BUDGET);

}  // namespace cw::ai_prompts
