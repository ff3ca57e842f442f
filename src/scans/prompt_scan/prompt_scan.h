// The time-boxed prompt scan behind `classify_ai_prompts`: one pass over the
// AI apps' local sources and the browsers' traces of AI sites within 8
// seconds, then ranking, de-duplication, the optional model pass, counts and
// the cut to the requested number. Reads only; never fails.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "scans/prompt_scan/ai_prompt.h"
#include "scans/prompt_scan/ranking.h"
#include "base/json.h"
#include "base/scan_progress.h"

namespace cw::prompt_scan {

inline constexpr auto SCAN_BUDGET = std::chrono::seconds(8);

// At the end of the source steps: when anything was cut, `complete` false and
// one warning per kind of cut, naming the sources it cut ("stopped at its
// 8-second budget after 19,455 files; not read to the end: Cursor (cache),
// Chrome disk cache").
void finish_cuts(AiPromptScan& scan, Clock::duration budget);

// The run; the model pass (when `use_fm`) asks `classify`.
AiPromptScan run_scan(std::uint32_t top_n, bool use_fm, const EventBus& events, const classifier::Classifier& classify,
                      Clock::duration budget = SCAN_BUDGET);

}  // namespace cw::prompt_scan
