#include "base/task_pool.h"

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

#include <algorithm>
#include <thread>

namespace cw {

struct TaskPool::Impl {
  explicit Impl(std::size_t n) : pool(n) {}
  asio::thread_pool pool;
};

TaskPool::TaskPool(std::size_t threads) {
  if (threads == 0) threads = std::max<std::size_t>(4, std::thread::hardware_concurrency());
  impl_ = std::make_unique<Impl>(threads);
}

TaskPool::~TaskPool() { join(); }

void TaskPool::post(std::function<void()> work) { asio::post(impl_->pool, std::move(work)); }

void TaskPool::join() { impl_->pool.join(); }

}  // namespace cw
