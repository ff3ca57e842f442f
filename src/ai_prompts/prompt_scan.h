// The time-boxed prompt scan. (Placeholder until it lands.)
#pragma once

#include <cstdint>
#include <optional>

#include "base/json.h"
#include "base/scan_progress.h"

namespace cw::ai_prompts {

struct AiPromptScan {};

AiPromptScan run_scan(std::optional<std::uint32_t> top_n, std::optional<bool> use_fm, const EventBus& events);
Json to_json(const AiPromptScan& s);

}  // namespace cw::ai_prompts
