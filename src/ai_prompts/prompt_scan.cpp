#include "ai_prompts/prompt_scan.h"

#include <stdexcept>

namespace cw::ai_prompts {

AiPromptScan run_scan(std::optional<std::uint32_t>, std::optional<bool>, const EventBus&) {
  throw std::runtime_error("not built yet");
}
Json to_json(const AiPromptScan&) { return Json::object(); }

}  // namespace cw::ai_prompts
