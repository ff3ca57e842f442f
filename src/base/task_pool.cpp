#include "base/task_pool.h"

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace cw {

struct TaskPool::Impl {
  explicit Impl(std::size_t n) : pool(n) {}
  boost::asio::thread_pool pool;
};

TaskPool::TaskPool(std::size_t threads) {
  if (threads == 0) threads = std::max<std::size_t>(4, std::thread::hardware_concurrency());
  impl_ = std::make_unique<Impl>(threads);
}

TaskPool::~TaskPool() { join(); }

void TaskPool::post(std::function<void()> work) { boost::asio::post(impl_->pool, std::move(work)); }

void TaskPool::join() { impl_->pool.join(); }

namespace {

std::atomic<std::size_t>& free_helpers() {
  static std::atomic<std::size_t> free{spread_helpers()};
  return free;
}

// Takes up to `want` helpers from the process-wide allowance; returns how many.
std::size_t take_helpers(std::size_t want) {
  auto& free = free_helpers();
  std::size_t have = free.load();
  for (;;) {
    const std::size_t take = std::min(have, want);
    if (take == 0) return 0;
    if (free.compare_exchange_weak(have, have - take)) return take;
  }
}

}  // namespace

std::size_t spread_helpers() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 1 ? cores - 1 : 0;
}

void run_spread(std::size_t n, const std::function<void(std::size_t)>& work) {
  if (n == 0) return;
  std::atomic<std::size_t> next{0};
  std::mutex failed_mutex;
  std::exception_ptr failed;
  auto drain = [&] {
    for (std::size_t i = next.fetch_add(1); i < n; i = next.fetch_add(1)) {
      try {
        work(i);
      } catch (...) {
        std::lock_guard lock(failed_mutex);
        if (!failed) failed = std::current_exception();
        next.store(n);  // no further item starts
      }
    }
  };
  const std::size_t helpers = take_helpers(n - 1);
  std::vector<std::thread> threads;
  threads.reserve(helpers);
  try {
    for (std::size_t h = 0; h < helpers; ++h) threads.emplace_back(drain);
  } catch (...) {
    // A thread that could not start leaves its share to the others.
  }
  drain();
  for (auto& t : threads) t.join();
  free_helpers().fetch_add(helpers);
  if (failed) std::rethrow_exception(failed);
}

}  // namespace cw
