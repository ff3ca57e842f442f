#include "base/task_pool.h"

#include <sched.h>

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace cw {

namespace {

// The workers, started on first use and never stopped: a task or helper may
// still be queued when static objects are destroyed at exit, so the pool is
// deliberately left alive.
boost::asio::thread_pool& workers() {
  static auto* pool = new boost::asio::thread_pool(worker_count());
  return *pool;
}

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

// One spread's state, shared with the helper jobs, which may begin after
// the spread has ended (they then do nothing).
struct Spread {
  Spread(std::size_t n, const std::function<void(std::size_t)>& work) : n(n), work(work) {}
  const std::size_t n;
  const std::function<void(std::size_t)>& work;  // valid while `open` or `active` > 0
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::condition_variable helpers_done;
  bool open = true;
  std::size_t active = 0;
  std::exception_ptr failed;

  void drain() {
    for (std::size_t i = next.fetch_add(1); i < n; i = next.fetch_add(1)) {
      try {
        work(i);
      } catch (...) {
        std::lock_guard lock(mutex);
        if (!failed) failed = std::current_exception();
        next.store(n);  // no further item starts
      }
    }
  }

  // A helper job: joins only while the caller has not finished.
  void help() {
    {
      std::lock_guard lock(mutex);
      if (!open) return;
      ++active;
    }
    drain();
    std::lock_guard lock(mutex);
    if (--active == 0) helpers_done.notify_all();
  }
};

}  // namespace

std::size_t usable_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<std::size_t>(n);
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

std::size_t worker_count() {
  static const std::size_t n = std::max<std::size_t>(3, usable_cores());
  return n;
}

std::size_t spread_helpers() {
  static const std::size_t n = usable_cores() - 1;
  return n;
}

// Tasks beyond the pool's limit wait in its own queue; a worker that ends a
// task takes the next waiting one of the same pool.
struct TaskPool::Impl {
  std::size_t limit = 0;
  std::mutex mutex;
  std::condition_variable idle;
  std::deque<std::function<void()>> waiting;
  std::size_t running = 0;

  static void run(const std::shared_ptr<Impl>& self, std::function<void()> work) {
    boost::asio::post(workers(), [self, work = std::move(work)]() mutable {
      for (;;) {
        try {
          work();
        } catch (...) {
          // A task's failure is its own to report; the worker goes on.
        }
        std::lock_guard lock(self->mutex);
        if (self->waiting.empty()) {
          if (--self->running == 0) self->idle.notify_all();
          return;
        }
        work = std::move(self->waiting.front());
        self->waiting.pop_front();
      }
    });
  }
};

TaskPool::TaskPool(std::size_t threads) : impl_(std::make_shared<Impl>()) {
  impl_->limit = threads == 0 ? worker_count() : threads;
}

TaskPool::~TaskPool() { join(); }

void TaskPool::post(std::function<void()> work) {
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->running >= impl_->limit) {
      impl_->waiting.push_back(std::move(work));
      return;
    }
    ++impl_->running;
  }
  Impl::run(impl_, std::move(work));
}

void TaskPool::join() {
  std::unique_lock lock(impl_->mutex);
  impl_->idle.wait(lock, [&] { return impl_->running == 0 && impl_->waiting.empty(); });
}

void run_spread(std::size_t n, const std::function<void(std::size_t)>& work) {
  if (n == 0) return;
  const std::size_t helpers = take_helpers(n - 1);
  if (helpers == 0) {
    for (std::size_t i = 0; i < n; ++i) work(i);
    return;
  }
  auto spread = std::make_shared<Spread>(n, work);
  for (std::size_t h = 0; h < helpers; ++h) boost::asio::post(workers(), [spread] { spread->help(); });
  spread->drain();
  {
    std::unique_lock lock(spread->mutex);
    spread->open = false;
    spread->helpers_done.wait(lock, [&] { return spread->active == 0; });
  }
  free_helpers().fetch_add(helpers);
  if (spread->failed) std::rethrow_exception(spread->failed);
}

}  // namespace cw
