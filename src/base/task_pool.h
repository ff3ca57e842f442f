// The blocking-task pool that runs task commands off the caller's thread,
// and run_spread, which spreads one task's independent items over the cores.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace cw {

class TaskPool {
 public:
  // threads == 0 picks a size suited to this machine (at least four, so the
  // two long classification tasks of a full scan never starve the others).
  explicit TaskPool(std::size_t threads = 0);
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  void post(std::function<void()> work);
  // Waits for queued work to finish and stops the threads.
  void join();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Runs work(0) ... work(n - 1), each exactly once, on the calling thread and
// on helper threads, and returns when every item has finished. Helpers are
// counted process-wide: however many callers spread at the same time, at
// most one fewer than this machine has cores run at once (none on one core),
// so a spread never adds more threads than cores; a caller that finds none
// free runs its items alone, in order. Items run in any order and at the
// same time, so each must write only its own result (the caller merges them
// in index order afterwards). When an item throws, no further item starts
// and the first exception is rethrown here once the running ones ended.
void run_spread(std::size_t n, const std::function<void(std::size_t)>& work);

// The helper threads run_spread may use at once in this process.
std::size_t spread_helpers();

}  // namespace cw
