// classify_with_shared_client: one helper for the whole process, started on
// first use, ids across callers, the broken lock, and a lock that is never
// waited for past a caller's deadline.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "classifier/classifier.h"
#include "classifier/test_hooks.h"
#include "support.h"

namespace cw::classifier {
namespace {

using namespace std::chrono_literals;

constexpr auto SLACK = 1s;

Clock::time_point in(Clock::duration d) { return Clock::now() + d; }

class SharedClient : public ::testing::Test {
 protected:
  void SetUp() override {
    set_sidecar_override_for_tests(testing::built_test_helper());
    reset_shared_client_for_tests();
  }
  void TearDown() override {
    reset_shared_client_for_tests();
    set_sidecar_override_for_tests(std::nullopt);
  }
};

TEST_F(SharedClient, MissingHelperIsNoAnswerAndIsSearchedForAgain) {
  testing::TempDir tmp;
  set_sidecar_override_for_tests(tmp.path / "clearwarden-classifier");
  auto t0 = Clock::now();
  EXPECT_EQ(classify_with_shared_client("oncology", in(5s)), std::nullopt);
  EXPECT_EQ(classify_with_shared_client("oncology", in(5s)), std::nullopt);
  EXPECT_LT(Clock::now() - t0, SLACK);

  // It appears: the next call finds and starts it.
  set_sidecar_override_for_tests(testing::built_test_helper());
  auto r = classify_with_shared_client("oncology", in(5s));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->id, "1");
  EXPECT_EQ(r->category, "MEDICAL");
}

TEST_F(SharedClient, IdsCountEveryWrittenRequestAndNoRefusedOne) {
  EXPECT_EQ(classify_with_shared_client("oncology", Clock::now() - 1ms), std::nullopt);
  for (int i = 1; i <= 10; ++i) {
    auto r = classify_with_shared_client("recipe", in(5s));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->id, std::to_string(i));
    EXPECT_EQ(classify_with_shared_client("recipe", Clock::now() - 1ms), std::nullopt);
  }
  auto eleventh = classify_with_shared_client("recipe", in(5s));
  ASSERT_TRUE(eleventh);
  EXPECT_EQ(eleventh->id, "11");
}

TEST_F(SharedClient, ConcurrentCallersTakeTurns) {
  std::mutex seen_mutex;
  std::set<std::string> ids;
  auto caller = [&] {
    for (int i = 0; i < 5; ++i) {
      auto r = classify_with_shared_client("oncology", in(10s));
      ASSERT_TRUE(r);
      EXPECT_EQ(r->category, "MEDICAL");
      std::lock_guard lock(seen_mutex);
      ids.insert(r->id);
    }
  };
  std::thread a(caller), b(caller);
  a.join();
  b.join();
  EXPECT_EQ(ids, (std::set<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
}

TEST_F(SharedClient, AWaitForTheLockEndsAtTheCallersDeadline) {
  testing::TempDir tmp;
  const testing::fs::path mark = tmp.path / "sleeping";
  testing::ScopedEnv env("CW_TEST_MODEL_SLEEP_MARK", mark.string());
  ASSERT_TRUE(classify_with_shared_client("recipe", in(5s)));  // the helper is running
  std::thread slow([] {
    // Holds the lock for as long as it waits for the answer (ANSWER_WAIT,
    // within its budget): this helper answers after 10 s.
    EXPECT_EQ(classify_with_shared_client("cw-sleep", in(5s)), std::nullopt);
  });
  // The helper has the request, so the slow caller holds the lock.
  if (!testing::eventually([&] { return testing::fs::exists(mark); }, 5s)) {
    slow.join();
    FAIL() << "the helper never got the request";
  }
  auto t0 = Clock::now();
  EXPECT_EQ(classify_with_shared_client("oncology", t0 + 300ms), std::nullopt);
  EXPECT_LT(Clock::now() - t0, 300ms + SLACK);
  slow.join();
}

TEST_F(SharedClient, AHelperThatEndedStaysInTheSlot) {
  EXPECT_EQ(classify_with_shared_client("cw-crash", in(5s)), std::nullopt);
  // Not started again: every later request fails at the write or the read.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(classify_with_shared_client("oncology", in(2s)), std::nullopt);
}

TEST_F(SharedClient, AFaultWhileHoldingTheLockBreaksItForGood) {
  ASSERT_TRUE(classify_with_shared_client("oncology", in(5s)));
  break_shared_client_for_tests();
  auto t0 = Clock::now();
  EXPECT_EQ(classify_with_shared_client("oncology", in(5s)), std::nullopt);
  EXPECT_EQ(classify_with_shared_client("oncology", in(5s)), std::nullopt);
  EXPECT_LT(Clock::now() - t0, SLACK);
}

}  // namespace
}  // namespace cw::classifier
