#include "sensitivity/history_run.h"

#include <stdexcept>

namespace cw::sensitivity {

ClassificationResult classify_history_blocking(std::optional<std::uint32_t>, const EventBus&) {
  throw std::runtime_error("not built yet");
}
Json to_json(const ClassificationResult&) { return Json::object(); }

}  // namespace cw::sensitivity
