#include "base/signal_cleanup.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "base/snapshot.h"

namespace cw {

namespace {

struct Holds {
  std::mutex mutex;
  std::condition_variable released;
  int count = 0;
  bool stop = false;
};

Holds& holds() {
  static Holds h;
  return h;
}

}  // namespace

StopHold::StopHold() {
  std::lock_guard lock(holds().mutex);
  ++holds().count;
}

StopHold::~StopHold() {
  Holds& h = holds();
  std::lock_guard lock(h.mutex);
  if (--h.count == 0) h.released.notify_all();
}

bool stop_requested() {
  std::lock_guard lock(holds().mutex);
  return holds().stop;
}

std::vector<int> stop_signals_taken() {
  std::vector<int> taken;
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current{};
    // A blocked signal is queued even when ignored, so an inherited
    // SIG_IGN is honoured by never taking that signal at all.
    if (::sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    taken.push_back(sig);
  }
  return taken;
}

void end_by_signal(int sig, const std::function<void()>& host_cleanup) {
  {
    Holds& h = holds();
    std::unique_lock lock(h.mutex);
    h.stop = true;
    h.released.wait(lock, [&] { return h.count == 0; });
  }
  remove_live_snapshots();
  if (host_cleanup) host_cleanup();
  // End by the same signal: default action, unblocked in this thread only,
  // sent to this thread.
  ::signal(sig, SIG_DFL);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, sig);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  ::raise(sig);
  // Only reached for a signal whose default action does not end a process.
  ::_exit(128 + sig);
}

void end_cleanly_on_signals(std::function<void()> host_cleanup) {
  static std::once_flag once;
  std::call_once(once, [&] {
    const std::vector<int> taken = stop_signals_taken();
    if (taken.empty()) return;
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : taken) sigaddset(&set, sig);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set, cleanup = std::move(host_cleanup)] {
      int sig = 0;
      if (sigwait(&set, &sig) != 0) return;
      end_by_signal(sig, cleanup);
    }).detach();
  });
}

}  // namespace cw
