// The privacy score, 0-100, of a browser inventory: 100 when the browsers
// keep little, 0 when they keep a great deal. Computed from its argument
// alone; reads no files.
#pragma once

#include <cstdint>

#include "base/scan_progress.h"
#include "scans/inventory/multi_scan.h"

namespace cw::inventory {

inline constexpr std::string_view SCORE_TITLE = "Computing privacy score";

// The score without events.
std::uint8_t compute_privacy_score(const MultiScan& scan);

// The score, reported under the "score" stage (started, the score, done).
std::uint8_t privacy_score(const MultiScan& scan, const EventBus& events);

}  // namespace cw::inventory
