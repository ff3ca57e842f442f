// The history classification run. (Placeholder until it lands.)
#pragma once

#include <cstdint>
#include <optional>

#include "base/json.h"
#include "base/scan_progress.h"

namespace cw::sensitivity {

struct ClassificationResult {};

ClassificationResult classify_history_blocking(std::optional<std::uint32_t> top_n, const EventBus& events);
Json to_json(const ClassificationResult& r);

}  // namespace cw::sensitivity
