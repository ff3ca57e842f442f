// The multi-browser inventory: one BrowserScan per browser and the totals.
// (Placeholder until the browser inventory lands.)
#pragma once

#include <optional>
#include <string>

#include "base/json.h"
#include "base/scan_progress.h"

namespace cw::chromium {

struct MultiScan {};

MultiScan scan_browsers(const EventBus& events);
Json to_json(const MultiScan& scan);
// Reads a MultiScan back from JSON (unknown keys ignored). On a malformed
// value returns nothing and sets `reason`.
std::optional<MultiScan> multi_scan_from_json(const Json& value, std::string& reason);

}  // namespace cw::chromium
