// The fm_classifier_status probe: a private helper of its own, one "hello",
// ended before returning. It must never touch the shared client or its lock.
#include "classifier/client.h"
#include "classifier/classifier.h"
#include "classifier/locate.h"

namespace cw::classifier {

namespace {
constexpr std::chrono::seconds PROBE_LIMIT{3};
}

FmClassifierStatus fm_classifier_status() {
  auto exe = locate_sidecar_binary();
  if (!exe) return {false, false, "sidecar binary not found"};
  const auto deadline = Clock::now() + PROBE_LIMIT;
  auto client = FmClient::spawn_at(*exe);
  if (!client) return {true, false, "failed to spawn"};
  auto answer = client->classify("hello", deadline);
  if (!answer) return {true, false, "no response"};
  if (answer->available) return {true, true, std::nullopt};
  return {true, false, answer->error};
  // `client` ends here: its helper is killed and reaped.
}

Json to_json(const FmClassifierStatus& s) {
  Json out = Json::object();
  out["sidecar_present"] = s.sidecar_present;
  out["model_available"] = s.model_available;
  out["error"] = opt_json(s.error);
  return out;
}

}  // namespace cw::classifier
