// The privacy score, 0-100, of a browser inventory.
// (Placeholder until the browser inventory lands.)
#pragma once

#include <cstdint>

#include "base/scan_progress.h"
#include "chromium/multi_scan.h"

namespace cw::chromium {

std::uint8_t privacy_score(const MultiScan& scan, const EventBus& events);

}  // namespace cw::chromium
