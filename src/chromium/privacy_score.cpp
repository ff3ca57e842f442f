#include "chromium/privacy_score.h"

namespace cw::chromium {

std::uint8_t privacy_score(const MultiScan&, const EventBus&) { return 100; }

}  // namespace cw::chromium
