// The process's one set of worker threads, and the two ways work reaches it:
// TaskPool, which runs task commands off the caller's thread, and
// run_spread, which spreads one task's independent items over the cores.
// The workers are started once, on first use, and live as long as the
// process; nothing here starts a thread per task, per spread or per item.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace cw {

class TaskPool {
 public:
  // At most `threads` of this pool's tasks run at once (0: as many as the
  // process has workers); the others wait, in the order they were posted.
  explicit TaskPool(std::size_t threads = 0);
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  void post(std::function<void()> work);
  // Waits until every task posted so far has finished.
  void join();

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

// Runs work(0) ... work(n - 1), each exactly once, on the calling thread and
// on idle workers, and returns when every item has finished. Helpers are
// counted process-wide: however many callers spread at the same time, at
// most one fewer than the cores this process may run on help at once (none
// on one core); a caller that finds none free, or no idle worker, runs its
// items alone, in order. It never waits for a worker that has not begun, so
// a spread inside a task or inside another spread cannot deadlock. Items run
// in any order and at the same time, so each must write only its own result
// (the caller merges them in index order afterwards). When an item throws,
// no further item starts and the first exception is rethrown here once the
// running ones ended.
void run_spread(std::size_t n, const std::function<void(std::size_t)>& work);

// The helpers run_spread may use at once in this process.
std::size_t spread_helpers();

// The process's workers: max(3, usable cores). On any machine a full scan's
// two long classification tasks and its inventory run at once; with fewer
// than four cores its short AI-tool part waits for the first free worker,
// which keeps the threads a scan creates within twice the cores from two
// cores up.
std::size_t worker_count();

// The cores this process may run on (its CPU affinity).
std::size_t usable_cores();

}  // namespace cw
