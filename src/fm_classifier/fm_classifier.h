// The application's client of the classifier helper: locating and starting
// it, one request at a time over its pipes, the process-wide shared client,
// and the status probe. (Placeholder implementation until the client lands.)
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/json.h"

namespace cw::fm_classifier {

using Clock = std::chrono::steady_clock;

// One parsed answer line of the helper.
struct ClassifyResponse {
  std::string id;
  bool available = false;
  std::optional<std::string> category;
  std::optional<std::uint8_t> score;
  std::optional<std::string> reason;
  std::optional<std::string> error;
};

// Asks the process-wide helper to classify `prompt`, answering nothing when
// the helper is missing, broken, or does not answer before `deadline`.
// Callable from any worker thread; one request runs at a time.
std::optional<ClassifyResponse> classify_with_shared_client(const std::string& prompt, Clock::time_point deadline);

// A model category code ("HEALTH", ...) to its catalog label and emoji.
std::optional<std::pair<std::string, std::string>> category_to_display(std::string_view code);

struct FmClassifierStatus {};

FmClassifierStatus fm_classifier_status();
Json to_json(const FmClassifierStatus& s);

}  // namespace cw::fm_classifier
