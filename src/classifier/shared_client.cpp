// GLOBAL_CLIENT: the one helper process shared by every scan, one request at
// a time behind one lock. The lock is never held past a caller's deadline
// (the request itself is bounded by it) and never taken with another lock.
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <cerrno>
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
  // The running helper's process id, readable without the lock (-1: none),
  // and whether the process is ending (no helper is started any more).
  std::atomic<pid_t> child{-1};
  std::atomic<bool> ending{false};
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
    SharedClientSlot& slot = shared_slot();
    if (slot.ending) return std::nullopt;
    if (!client) {
      client = FmClient::spawn();  // empty again on failure: the next call retries
      if (client) slot.child = client->child_pid();
    }
    if (!client) return std::nullopt;
    return client->classify(prompt, deadline);
  });
}

void end_shared_client() {
  SharedClientSlot& slot = shared_slot();
  slot.ending = true;
  std::unique_lock guard(slot.lock, std::try_to_lock);
  if (guard.owns_lock()) {
    slot.client.reset();  // kills and reaps
    slot.child = -1;
    return;
  }
  const pid_t pid = slot.child.exchange(-1);
  if (pid <= 0) return;
  // A request in progress sees the pipes close; whichever side reaps first,
  // the other finds no child left.
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

void reset_shared_client_for_tests() {
  SharedClientSlot& slot = shared_slot();
  std::lock_guard guard(slot.lock);
  slot.client.reset();
  slot.child = -1;
  slot.ending = false;
  slot.broken = false;
}

void break_shared_client_for_tests() {
  with_shared_client(Clock::now() + std::chrono::hours(1), [](std::optional<FmClient>&) -> std::optional<ClassifyResponse> {
    throw std::runtime_error("fault in the middle of a request");
  });
}

}  // namespace cw::classifier
