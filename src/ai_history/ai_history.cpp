/*
 * Definitions of the module's entry points: the scan yields an empty AiHistoryScan, and both JSON
 * conversions yield an empty object whatever they are given.
 */
#include "ai_history/ai_history.h"

#include <stdexcept>

namespace cw::ai_history {

AiHistoryScan scan_ai_history(const EventBus&) { return {}; }
Json to_json(const AiHistoryScan&) { return Json::object(); }
std::uint64_t estimate_ai_cache_size() { throw std::runtime_error("not built yet"); }
ClearAiCachesResult clear_ai_caches_blocking() { throw std::runtime_error("not built yet"); }
Json to_json(const ClearAiCachesResult&) { return Json::object(); }

}  // namespace cw::ai_history
