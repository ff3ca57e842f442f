#include "chromium/multi_scan.h"

namespace cw::chromium {

MultiScan scan_browsers(const EventBus&) { return {}; }
Json to_json(const MultiScan&) { return Json::object(); }
std::optional<MultiScan> multi_scan_from_json(const Json& value, std::string& reason) {
  if (!value.is_object()) {
    reason = "invalid type: expected struct MultiScan";
    return std::nullopt;
  }
  return MultiScan{};
}

}  // namespace cw::chromium
