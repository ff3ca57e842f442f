// Ending on an interrupt without leaving anything behind. Installed once at
// the start of main (before any other thread exists): SIGINT, SIGTERM and
// SIGHUP are then taken by one waiting thread, never by a handler, so the
// clean-up may do ordinary work. On a signal it removes every live snapshot
// (base/snapshot.h), runs the host's own clean-up (ending a helper process,
// removing a private folder) and then ends the process by that same signal,
// so the parent sees the conventional status (128 + the signal's number).
// Never runs during normal operation and never catches other signals.
#pragma once

#include <functional>

namespace cw {

// Blocks the three signals in the calling thread (and so in every thread it
// starts later) and starts the waiting thread. `host_cleanup` runs on that
// thread after the snapshots are gone; it must not wait on other threads.
// Calling it again replaces nothing: only the first call installs.
void end_cleanly_on_signals(std::function<void()> host_cleanup);

}  // namespace cw
