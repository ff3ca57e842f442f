// The AI tool inventory, the cache-size estimate and the cache clearing.
// (Placeholder until it lands.)
#pragma once

#include <cstdint>

#include "base/json.h"
#include "base/scan_progress.h"

namespace cw::ai_history {

struct AiHistoryScan {};
struct ClearAiCachesResult {};

AiHistoryScan scan_ai_history(const EventBus& events);
Json to_json(const AiHistoryScan& s);
std::uint64_t estimate_ai_cache_size();
ClearAiCachesResult clear_ai_caches_blocking();
Json to_json(const ClearAiCachesResult& r);

}  // namespace cw::ai_history
