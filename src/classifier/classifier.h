// The application's side of the on-device classifier helper: the type of a
// classifier the scans are given, the process-wide one the commands give
// them, model codes to catalog labels, and the status probe. Every failure
// here is "no answer"; nothing may throw to a caller or end the process. (The
// helper process itself is handled in client.h, the re-judging pass in
// rejudge.h.)
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/json.h"

namespace cw::classifier {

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

// Asks the model about one text before a deadline; nothing when it could not
// answer (missing, busy, failed, late). Scans take one as an argument.
using Classifier = std::function<std::optional<ClassifyResponse>(const std::string& prompt, Clock::time_point deadline)>;

// Asks the process-wide helper to classify `prompt`, answering nothing when
// the helper is missing, broken, or does not answer before `deadline`.
// Callable from any worker thread; one request runs at a time, and a caller
// never waits (for the lock or the answer) past its deadline.
std::optional<ClassifyResponse> classify_with_shared_client(const std::string& prompt, Clock::time_point deadline);

// Ends the process-wide helper now (killed and reaped) without waiting for a
// request in progress, which then gets no answer; no helper is started
// after it. For a process about to exit (normally or on a signal).
void end_shared_client();

// The one normalisation of the model's category code: surrounding Unicode
// white space removed, ASCII letters upper-cased (" health\n" -> "HEALTH").
std::string normalize_category_code(std::string_view raw);

// A model category code ("HEALTH", ...) to its catalog label and emoji,
// after normalize_category_code; "NONE" and unknown codes give nothing.
std::optional<std::pair<std::string, std::string>> category_to_display(std::string_view code);

// Result of the `fm_classifier_status` command.
struct FmClassifierStatus {
  bool sidecar_present = false;
  bool model_available = false;
  std::optional<std::string> error;
};

// Starts a private helper, asks it "hello" within 3 seconds, ends it again.
FmClassifierStatus fm_classifier_status();
Json to_json(const FmClassifierStatus& s);

}  // namespace cw::classifier
