// Ending on an interrupt without leaving anything behind. On SIGINT, SIGTERM
// or SIGHUP a program removes every live snapshot (base/snapshot.h), runs
// the host's own clean-up (ending a helper process, removing a private
// folder) and then ends by that same signal, so the parent sees the
// conventional status (128 + the signal's number). end_by_signal() is that
// one clean-up; end_cleanly_on_signals() calls it from a waiting thread, and
// an event-loop program may call it from its loop's own signal source
// instead. Never runs during normal operation and never catches other
// signals, nor one of the three the process was started with ignored (as
// nohup leaves SIGHUP): that one stays ignored.
//
// Work that must not be cut short (an erase between its first write and its
// last commit) holds the ending off with a StopHold: a signal taken meanwhile
// is only recorded (stop_requested()), the holder finishes or backs out and
// says so, and the process ends by the signal once the last hold is gone.
#pragma once

#include <functional>
#include <vector>

namespace cw {

// Of SIGINT, SIGTERM and SIGHUP, those not currently ignored: the ones a
// program takes. Ask before installing anything for them.
std::vector<int> stop_signals_taken();

// Blocks those signals in the calling thread (and so in every thread it
// starts later) and starts the waiting thread, which calls end_by_signal().
// Install it once at the start of main, before any other thread exists.
// `host_cleanup` runs on that thread; it must not wait on other threads.
// Calling it again replaces nothing: only the first call installs.
void end_cleanly_on_signals(std::function<void()> host_cleanup);

// Removes every live snapshot, runs `host_cleanup` (when set) and ends the
// process by `sig` with the signal's default action, whatever handler or
// mask the calling thread had. Ordinary code: never call it from a signal
// handler. Does not return.
// Waits for every StopHold to be released first.
[[noreturn]] void end_by_signal(int sig, const std::function<void()>& host_cleanup);

// While one lives, end_by_signal() waits. Holds nest and may be taken on any
// thread; a holder must not wait for the signal's own thread.
class StopHold {
 public:
  StopHold();
  ~StopHold();
  StopHold(const StopHold&) = delete;
  StopHold& operator=(const StopHold&) = delete;
};

// Whether a stop signal has been taken and the process is waiting for its
// holds to end.
bool stop_requested();

}  // namespace cw
