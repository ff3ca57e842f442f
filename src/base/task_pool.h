// The blocking-task pool that runs task commands off the caller's thread.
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

}  // namespace cw
