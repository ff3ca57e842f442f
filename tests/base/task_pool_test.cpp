// run_spread: every item once, never more threads than the process-wide
// allowance, failures handed back to the caller, nesting without deadlock,
// no thread started per spread. TaskPool: its limit, and join.
#include "base/task_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace cw {
namespace {

// Counts the items running at the same moment and remembers the most.
struct Occupancy {
  std::atomic<int> now{0};
  std::atomic<int> most{0};
  void enter() {
    const int n = now.fetch_add(1) + 1;
    int seen = most.load();
    while (n > seen && !most.compare_exchange_weak(seen, n)) {
    }
  }
  void leave() { now.fetch_sub(1); }
};

TEST(RunSpread, RunsEveryItemExactlyOnce) {
  for (std::size_t n : {0u, 1u, 2u, 7u, 1000u}) {
    SCOPED_TRACE(n);
    std::vector<std::atomic<int>> runs(n);
    run_spread(n, [&](std::size_t i) { runs[i].fetch_add(1); });
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(runs[i].load(), 1) << "item " << i;
  }
}

// Two callers spreading at once (and a spread nested in an item) together
// never run more items at a time than their own threads plus the allowance.
TEST(RunSpread, ConcurrentAndNestedCallersStayWithinTheAllowance) {
  Occupancy occ;
  std::atomic<std::size_t> done{0};
  auto spread = [&] {
    run_spread(64, [&](std::size_t i) {
      occ.enter();
      volatile std::uint64_t x = 0;
      for (int k = 0; k < 20000; ++k) x = x + static_cast<std::uint64_t>(k) * i;
      occ.leave();
      if (i % 16 == 0) run_spread(4, [&](std::size_t) { done.fetch_add(1); });
      done.fetch_add(1);
    });
  };
  std::thread other(spread);
  spread();
  other.join();
  EXPECT_EQ(done.load(), 2u * (64u + 4u * 4u));
  EXPECT_LE(occ.most.load(), static_cast<int>(2 + spread_helpers()));
  // Every helper was given back: a later spread may use the full allowance.
  Occupancy later;
  std::mutex m;
  std::condition_variable cv;
  int waiting = 0;
  const int want = static_cast<int>(1 + spread_helpers());
  run_spread(static_cast<std::size_t>(want), [&](std::size_t) {
    later.enter();
    std::unique_lock lock(m);
    ++waiting;
    cv.notify_all();
    // Each item waits for all the others to be running, which happens only
    // when caller and every helper run one item at the same time (the bound
    // only keeps a leaked helper from hanging the test).
    cv.wait_for(lock, std::chrono::minutes(2), [&] { return waiting == want; });
    later.leave();
  });
  EXPECT_EQ(later.most.load(), want);
}

TEST(RunSpread, AFailingItemStopsTheRestAndIsRethrown) {
  // Every item fails: each thread stops after its first item, whatever the
  // timing, so no more items run than there are threads.
  std::atomic<std::size_t> ran{0};
  EXPECT_THROW(run_spread(1000,
                          [&](std::size_t i) {
                            ran.fetch_add(1);
                            throw std::runtime_error("item " + std::to_string(i));
                          }),
               std::runtime_error);
  EXPECT_GE(ran.load(), 1u);
  EXPECT_LE(ran.load(), spread_helpers() + 1);
  // The allowance is whole again afterwards.
  std::atomic<int> after{0};
  run_spread(10, [&](std::size_t) { after.fetch_add(1); });
  EXPECT_EQ(after.load(), 10);
}

// Each thread that runs an item is counted once, when it first does.
std::atomic<int> threads_seen{0};
struct CountedThread {
  CountedThread() { threads_seen.fetch_add(1); }
};
thread_local CountedThread counted_thread;
void touch_thread() { (void)&counted_thread; }

TEST(RunSpread, SpreadsRunOnTheSameWorkersEveryTime) {
  // Many rounds, nested ones and ones posted from task threads: the items
  // all run on the caller's threads and the process's fixed workers.
  touch_thread();
  TaskPool pool;
  for (int round = 0; round < 200; ++round) {
    pool.post([] { run_spread(8, [](std::size_t) { touch_thread(); }); });
    run_spread(32, [](std::size_t i) {
      touch_thread();
      if (i == 0) run_spread(4, [](std::size_t) { touch_thread(); });
    });
  }
  pool.join();
  EXPECT_LE(threads_seen.load(), static_cast<int>(1 + worker_count()));
}

TEST(TaskPool, RunsAtMostItsLimitAtOnceAndJoinWaitsForAll) {
  Occupancy occ;
  std::atomic<int> done{0};
  {
    TaskPool two{2};
    for (int i = 0; i < 40; ++i)
      two.post([&] {
        occ.enter();
        volatile std::uint64_t x = 0;
        for (int k = 0; k < 20000; ++k) x = x + static_cast<std::uint64_t>(k);
        occ.leave();
        done.fetch_add(1);
      });
    two.join();
    EXPECT_EQ(done.load(), 40);
    // A task that throws ends alone; the pool goes on.
    two.post([] { throw std::runtime_error("task"); });
    two.post([&] { done.fetch_add(1); });
  }  // the destructor joins
  EXPECT_EQ(done.load(), 41);
  EXPECT_LE(occ.most.load(), 2);
}

}  // namespace
}  // namespace cw
