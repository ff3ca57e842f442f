#include "base/signal_cleanup.h"

#include <pthread.h>
#include <signal.h>

#include <mutex>
#include <thread>

#include "base/snapshot.h"

namespace cw {

namespace {

sigset_t stop_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

void end_cleanly_on_signals(std::function<void()> host_cleanup) {
  static std::once_flag once;
  std::call_once(once, [&] {
    const sigset_t set = stop_signals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set, cleanup = std::move(host_cleanup)] {
      int sig = 0;
      if (sigwait(&set, &sig) != 0) return;
      remove_live_snapshots();
      if (cleanup) cleanup();
      // End by the same signal: default action, unblocked in this thread only.
      ::signal(sig, SIG_DFL);
      sigset_t one;
      sigemptyset(&one);
      sigaddset(&one, sig);
      pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
      ::raise(sig);
    }).detach();
  });
}

}  // namespace cw
