// The model binding of platforms without the on-device model framework: the
// helper runs and answers every request with the old-system reason. It must
// never pretend to classify anything.
#include "model.h"

namespace cw::classifier {

ModelStartup start_model() { return {ModelMode::OldSystem, {}}; }

ModelReply model_respond(std::string_view, std::string_view, const std::array<SchemaProperty, 3>&,
                         const GenerationOptions&) {
  return {std::nullopt, "FoundationModels unavailable"};
}

}  // namespace cw::classifier
