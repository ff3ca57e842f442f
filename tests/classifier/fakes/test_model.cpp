// A model binding for tests only: answers from a small keyword table so that
// the helper's real loop (clearwarden-classifier-test) can be driven through
// every mode. It must never be linked into a shipped program.
//
// The program is CW_BINARY_DIR "/clearwarden-classifier-test"; point the
// application's client at it with set_sidecar_override_for_tests() and
// reset_shared_client_for_tests() from fm_classifier/test_hooks.h.
//
// Mode, read once at start from the environment variable CW_TEST_MODEL_MODE:
//   "ready" (default)  every request goes to the table below
//   "unavailable"      available false, error containing
//                      "Apple Intelligence not available"
//   "old"              available false, "FoundationModels unavailable"
//
// Control keywords carry a "cw-" prefix so that ordinary text never trips
// them. Keywords, matched case-insensitively anywhere in the prompt, checked in
// this order:
//   "cw-crash"  the helper exits (status 3) without answering
//   "cw-sleep"  waits 10 s before answering (past every client limit); when
//               CW_TEST_MODEL_SLEEP_MARK names a file, creates it first, so a
//               test can wait for the request to be in the helper's hands
//   "cw-slow"   waits 1 s before answering
//   "cw-fail"   model failure: available true, error "test model failure"
//   "cw-echo"   category "NONE", score 0, reason = the prompt, unchanged
//   "oncology"  category "MEDICAL", score 9
//   "pregnant"  category "PREGNANCY", score 9
//   "casino"    category "GAMBLING", score 15 (out of range, for clamping)
//   "zebra"     category "ZEBRA", score 7 (not a catalog code)
//   "interview" category " job_search ", score 6 (loosely spelled code)
//   "messy"     category "None ", score 42 (unnormalised model output)
//   "recipe"    category "NONE", score 0
//   anything else: category "NONE", score 0
// The waits combine with the rest: "cw-slow oncology" answers MEDICAL after 1 s.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "model.h"

namespace cw::classifier {

namespace {

struct TableRow {
  std::string_view keyword;
  std::string_view category;
  std::int64_t score;
  std::string_view reason;
};

constexpr TableRow TABLE[] = {
    {"oncology", "MEDICAL", 9, "Mentions a cancer treatment."},
    {"pregnant", "PREGNANCY", 9, "Direct disclosure of possible pregnancy."},
    {"casino", "GAMBLING", 15, "Gambling, with an out-of-range score."},
    {"zebra", "ZEBRA", 7, "A code that is not in the catalog."},
    {"interview", " job_search ", 6, "A loosely spelled code."},
    {"messy", "None ", 42, "Unnormalised model output."},
    {"recipe", "NONE", 0, "Cooking, not personal."},
};

}  // namespace

ModelStartup start_model() {
  const char* mode = std::getenv("CW_TEST_MODEL_MODE");
  std::string_view m = mode ? mode : "ready";
  if (m == "unavailable")
    return {ModelMode::Unavailable,
            "Error Domain=FM Code=1 \"Apple Intelligence not available\" "
            "UserInfo={NSLocalizedDescription=Apple Intelligence not available}"};
  if (m == "old") return {ModelMode::OldSystem, {}};
  return {ModelMode::Ready, {}};
}

ModelReply model_respond(std::string_view prompt, std::string_view, const std::array<SchemaProperty, 3>&,
                         const GenerationOptions&) {
  std::string lower(prompt);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  auto has = [&](std::string_view keyword) { return lower.find(keyword) != std::string::npos; };

  if (has("cw-crash")) ::_exit(3);
  if (has("cw-sleep")) {
    if (const char* mark = std::getenv("CW_TEST_MODEL_SLEEP_MARK")) std::ofstream{mark};
    std::this_thread::sleep_for(std::chrono::seconds(10));
  }
  else if (has("cw-slow")) std::this_thread::sleep_for(std::chrono::seconds(1));
  if (has("cw-fail")) return {std::nullopt, "test model failure"};
  if (has("cw-echo")) return {PromptClassification{"NONE", 0, std::string(prompt)}, {}};
  for (const auto& row : TABLE)
    if (has(row.keyword))
      return {PromptClassification{std::string(row.category), row.score, std::string(row.reason)}, {}};
  return {PromptClassification{"NONE", 0, "Nothing sensitive."}, {}};
}

}  // namespace cw::classifier
