// GLOBAL_CLIENT: the one helper process shared by every scan, one request at
// a time behind one lock. The lock is never held past a caller's deadline
// (the request itself is bounded by it) and never taken with another lock.
#include <functional>
#include <mutex>
#include <stdexcept>

#include "classifier/client.h"
#include "classifier/classifier.h"
#include "classifier/test_hooks.h"

namespace cw::classifier {

namespace {

struct SharedClientSlot {
  std::timed_mutex lock;
  bool broken = false;  // a holder ended abnormally: no more answers
  std::optional<FmClient> client;
};

// Created on first use and never destroyed: worker threads may still be
// asking while the process exits, and the helper then ends by itself when
// its input closes.
SharedClientSlot& shared_slot() {
  static SharedClientSlot& GLOBAL_CLIENT = *new SharedClientSlot;
  return GLOBAL_CLIENT;
}

using Request = std::function<std::optional<ClassifyResponse>(std::optional<FmClient>&)>;

std::optional<ClassifyResponse> with_shared_client(Clock::time_point deadline, const Request& request) {
  SharedClientSlot& slot = shared_slot();
  // Waiting for another caller's request counts against this caller's
  // budget, and never beyond it.
  std::unique_lock guard(slot.lock, std::defer_lock);
  if (!guard.try_lock_until(deadline)) return std::nullopt;
  if (slot.broken) return std::nullopt;
  try {
    return request(slot.client);
  } catch (...) {
    slot.broken = true;
    return std::nullopt;
  }
}

}  // namespace

std::optional<ClassifyResponse> classify_with_shared_client(const std::string& prompt, Clock::time_point deadline) {
  return with_shared_client(deadline, [&](std::optional<FmClient>& client) -> std::optional<ClassifyResponse> {
    if (!client) client = FmClient::spawn();  // empty again on failure: the next call retries
    if (!client) return std::nullopt;
    return client->classify(prompt, deadline);
  });
}

void reset_shared_client_for_tests() {
  SharedClientSlot& slot = shared_slot();
  std::lock_guard guard(slot.lock);
  slot.client.reset();
  slot.broken = false;
}

void break_shared_client_for_tests() {
  with_shared_client(Clock::now() + std::chrono::hours(1), [](std::optional<FmClient>&) -> std::optional<ClassifyResponse> {
    throw std::runtime_error("fault in the middle of a request");
  });
}

}  // namespace cw::classifier
