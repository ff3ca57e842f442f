// The classifier helper's view of the on-device language model: a start-up
// test and one structured answer per prompt. Each build links exactly one
// implementation (the platform's model, or the test table); the loop never
// knows which. An implementation must keep no state between prompts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cw::classifier {

// The structured output the model is asked to generate, in property order.
struct PromptClassification {
  std::string category;
  std::int64_t score = 0;
  std::string reason;
};

enum class SchemaType { Text, Integer };

// One property of the generation schema: name, type and the description the
// model reads. The schema has no description of its own and no value guides.
struct SchemaProperty {
  std::string_view name;
  SchemaType type;
  std::string_view description;
};

// Options of every request: sampling left at the framework's default.
struct GenerationOptions {
  std::optional<std::string_view> sampling;
  double temperature;
  int maximum_response_tokens;
};

extern const std::string_view INSTRUCTIONS;
extern const std::array<SchemaProperty, 3> PROMPT_CLASSIFICATION_SCHEMA;
extern const GenerationOptions GENERATION_OPTIONS;

// How the helper answers, fixed once at start-up.
enum class ModelMode {
  OldSystem,    // the model framework is missing: "FoundationModels unavailable"
  Unavailable,  // the framework is there, the model is not: the start-up error
  Ready,        // every request goes to the model
};

struct ModelStartup {
  ModelMode mode = ModelMode::OldSystem;
  // With Unavailable: the description of the start-up failure.
  std::string error;
};

// Either a complete classification or the description of the failure.
struct ModelReply {
  std::optional<PromptClassification> classification;
  std::string error;
};

// Tests once whether the model can serve requests.
ModelStartup start_model();

// One fresh conversation with the model: the prompt, the instructions, the
// schema (included in the prompt) and the options. Only called in Ready mode.
ModelReply model_respond(std::string_view prompt, std::string_view instructions,
                         const std::array<SchemaProperty, 3>& schema, const GenerationOptions& options);

}  // namespace cw::classifier
