// FmClient against the test helper and against fake helpers that answer
// wrongly, late or never, or die: its answers, its ids, and that it never
// waits past its limit, never dies of SIGPIPE and reaps what has ended.
#include <gtest/gtest.h>

#include <csignal>

#include "classifier/client.h"
#include "support.h"

namespace cw::classifier {
namespace {

using namespace std::chrono_literals;
using testing::ScopedEnv;
using testing::SH_ID;
using testing::TempDir;
using testing::write_script;

// Generous slack for loose timing checks on a busy machine.
constexpr auto SLACK = 1s;

FmClient start(const std::filesystem::path& exe) {
  auto client = FmClient::spawn_at(exe);
  if (!client) throw std::runtime_error("could not start " + exe.string());
  return std::move(*client);
}

Clock::time_point in(Clock::duration d) { return Clock::now() + d; }

TEST(FmClient, TalksToTheHelperWithIdsCountingFromOne) {
  FmClient client = start(testing::built_test_helper());
  EXPECT_EQ(client.next_id(), 0u);

  // A passed deadline writes nothing and uses no id.
  EXPECT_EQ(client.classify("oncology", Clock::now() - 1ms), std::nullopt);
  EXPECT_EQ(client.next_id(), 0u);

  auto first = client.classify("oncology notes", in(5s));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->id, "1");
  EXPECT_TRUE(first->available);
  EXPECT_EQ(first->category, "MEDICAL");
  EXPECT_EQ(first->score, 9);
  EXPECT_EQ(first->reason, "Mentions a cancer treatment.");

  auto clamped_later = client.classify("casino night", in(5s));  // out-of-range scores are the caller's business
  ASSERT_TRUE(clamped_later);
  EXPECT_EQ(clamped_later->id, "2");
  EXPECT_EQ(clamped_later->score, 15);

  auto failed = client.classify("cw-fail", in(5s));
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->id, "3");
  EXPECT_TRUE(failed->available);
  EXPECT_EQ(failed->error, "test model failure");
  EXPECT_EQ(client.next_id(), 3u);
}

TEST(FmClient, PassesOnAnswersWithoutAModel) {
  {
    FmClient real = start(testing::built_helper());
    auto r = real.classify("hello", in(5s));
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->available);
    EXPECT_EQ(r->error, "FoundationModels unavailable");
  }
  ScopedEnv mode("CW_TEST_MODEL_MODE", "unavailable");
  FmClient unavailable = start(testing::built_test_helper());
  for (int i = 1; i <= 3; ++i) {
    auto r = unavailable.classify("oncology", in(5s));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->id, std::to_string(i));
    EXPECT_FALSE(r->available);
    ASSERT_TRUE(r->error);
    EXPECT_NE(r->error->find("Apple Intelligence not available"), std::string::npos);
  }
  EXPECT_FALSE(testing::ended(unavailable.child_pid()));  // keeps running until its input ends
}

TEST(FmClient, NeverWaitsPastItsLimitForAHelperThatDoesNotAnswer) {
  TempDir tmp;
  FmClient client = start(write_script(tmp.path / "silent", "while IFS= read -r line; do :; done\n"));

  auto t0 = Clock::now();
  EXPECT_EQ(client.classify("anything", t0 + 300ms), std::nullopt);
  EXPECT_LT(Clock::now() - t0, 300ms + SLACK);

  // A far deadline: the answer is awaited 2.5 s after writing, no longer.
  t0 = Clock::now();
  EXPECT_EQ(client.classify("anything", t0 + 60s), std::nullopt);
  auto waited = Clock::now() - t0;
  EXPECT_GE(waited, ANSWER_WAIT - 100ms);
  EXPECT_LT(waited, ANSWER_WAIT + SLACK);
  EXPECT_EQ(client.next_id(), 2u);
}

TEST(FmClient, NeverBlocksWritingToAHelperThatStopsReading) {
  TempDir tmp;
  FmClient client = start(write_script(tmp.path / "stuck", "exec sleep 30\n"));
  const std::string big(1 << 20, 'x');  // far more than a pipe holds
  auto t0 = Clock::now();
  EXPECT_EQ(client.classify(big, t0 + 300ms), std::nullopt);
  EXPECT_LT(Clock::now() - t0, 300ms + SLACK);
  t0 = Clock::now();
  EXPECT_EQ(client.classify("small", t0 + 200ms), std::nullopt);
  EXPECT_LT(Clock::now() - t0, 200ms + SLACK);
}

TEST(FmClient, SkipsALateAnswerToAnEarlierRequest) {
  TempDir tmp;
  // Answers each request 0.7 s after reading it, echoing its id.
  FmClient client = start(write_script(tmp.path / "late", std::string("while IFS= read -r line; do\n  ") + SH_ID +
                                                              "  sleep 0.7\n"
                                                              "  printf '{\"id\":\"%s\",\"available\":true,"
                                                              "\"category\":\"TAX\",\"score\":3}\\n' \"$id\"\n"
                                                              "done\n"));
  auto t0 = Clock::now();
  EXPECT_EQ(client.classify("first", t0 + 200ms), std::nullopt);  // gave up; "1" arrives later
  EXPECT_LT(Clock::now() - t0, 200ms + SLACK);

  auto second = client.classify("second", in(5s));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->id, "2");  // not the stale answer to "1"
  EXPECT_EQ(second->category, "TAX");

  auto third = client.classify("third", in(5s));
  ASSERT_TRUE(third);
  EXPECT_EQ(third->id, "3");
}

TEST(FmClient, BadAnswerLinesAreNoAnswerAndTheStreamStaysInStep) {
  TempDir tmp;
  FmClient client = start(write_script(
      tmp.path / "garbage",
      "read -r line; printf 'this is not json\\n'\n"
      "read -r line; printf '{\"id\":\"2\",\"available\":true,\"reason\":\"\\377\\376\"}\\n'\n"
      "read -r line; printf '{\"id\":\"3\",\"available\":true,\"score\":256}\\n'\n"
      "read -r line; printf '{\"id\":\"4\",\"available\":true}{\"id\":\"4\",\"available\":true}\\n'\n"
      "read -r line; printf '{\"id\":\"5\",\"score\":1}\\n'\n"
      "read -r line; printf '  {\"extra\":[1],\"available\":false,\"id\":\"6\",\"error\":null}  \\n'\n"
      "read -r line; printf '{\"id\":\"7\",\"available\":true,\"category\":\"DEBT\",\"score\":8}'\n"
      "while IFS= read -r line; do :; done\n"));
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(client.classify("x", in(5s)), std::nullopt) << "request " << i;
  auto sixth = client.classify("x", in(5s));
  ASSERT_TRUE(sixth);
  EXPECT_EQ(sixth->id, "6");
  EXPECT_FALSE(sixth->available);
  EXPECT_EQ(sixth->error, std::nullopt);
  // A line still without its line feed when the limit passes is no answer.
  auto t0 = Clock::now();
  EXPECT_EQ(client.classify("x", t0 + 300ms), std::nullopt);
  EXPECT_LT(Clock::now() - t0, 300ms + SLACK);
}

// A hostile helper's 6 MB deeply nested line is no answer; it is dropped as
// it arrives and the next answer is read in step.
TEST(FmClient, OverlongAnswerLineIsRejectedAndTheStreamStaysInStep) {
  TempDir tmp;
  FmClient client = start(write_script(
      tmp.path / "overlong",
      "read -r line; head -c 6291456 /dev/zero | tr '\\0' '['; printf '\\n'\n"
      "read -r line; printf '{\"id\":\"2\",\"available\":true,\"category\":\"DEBT\",\"score\":8}\\n'\n"
      "while IFS= read -r line; do :; done\n"));
  EXPECT_EQ(client.classify("x", in(10s)), std::nullopt);
  auto second = client.classify("x", in(10s));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->id, "2");
  EXPECT_EQ(second->category, "DEBT");
}

TEST(FmClient, ALastAnswerWithoutLineFeedCountsAtTheEndOfTheStream) {
  TempDir tmp;
  FmClient client = start(write_script(
      tmp.path / "unterminated", "read -r line; printf '{\"id\":\"1\",\"available\":true,\"category\":\"DEBT\"}'\n"));
  auto r = client.classify("x", in(5s));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->category, "DEBT");
}

TEST(FmClient, AHelperThatDiesIsNoAnswerNotTheEndOfTheApplication) {
  // The test is only meaningful with SIGPIPE at its default (fatal) action.
  struct sigaction current{};
  ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &current), 0);
  ASSERT_EQ(current.sa_handler, SIG_DFL);

  TempDir tmp;
  FmClient client = start(write_script(tmp.path / "once", std::string("IFS= read -r line\n") + SH_ID +
                                                               "printf '{\"id\":\"%s\",\"available\":true}\\n' \"$id\"\n"));
  const pid_t pid = client.child_pid();
  auto first = client.classify("x", in(5s));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->id, "1");

  // Once the helper has ended, writing to it fails with a broken pipe.
  ASSERT_TRUE(testing::eventually([&] { return testing::ended(pid); }));
  auto t0 = Clock::now();
  EXPECT_EQ(client.classify("x", in(5s)), std::nullopt);
  EXPECT_EQ(client.classify("x", in(5s)), std::nullopt);
  EXPECT_LT(Clock::now() - t0, SLACK);

  // No SIGPIPE is left pending or blocked, and the ended helper is reaped.
  sigset_t pending, mask;
  ASSERT_EQ(::sigpending(&pending), 0);
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
  ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, nullptr, &mask), 0);
  EXPECT_EQ(sigismember(&mask, SIGPIPE), 0);
  EXPECT_TRUE(testing::reaped(pid));
  EXPECT_EQ(client.child_pid(), -1);
}

TEST(FmClient, AHelperThatDiesMidRequestIsReaped) {
  FmClient client = start(testing::built_test_helper());
  const pid_t pid = client.child_pid();
  EXPECT_EQ(client.classify("cw-crash", in(5s)), std::nullopt);
  EXPECT_TRUE(testing::eventually([&] {
    client.classify("x", in(1s));  // fails at the write or the read
    return testing::reaped(pid);
  }));
}

TEST(FmClient, EndingTheClientKillsAndReapsItsHelper) {
  pid_t pid = -1;
  {
    FmClient client = start(testing::built_test_helper());
    pid = client.child_pid();
    FmClient moved = std::move(client);  // the helper belongs to the new owner
    EXPECT_EQ(client.child_pid(), -1);
    EXPECT_FALSE(testing::ended(pid));
  }
  EXPECT_TRUE(testing::reaped(pid));
}

TEST(FmClient, StartFailsForWhatCannotRun) {
  TempDir tmp;
  EXPECT_EQ(FmClient::spawn_at(tmp.path), std::nullopt);  // a folder
  EXPECT_EQ(FmClient::spawn_at(tmp.path / "missing"), std::nullopt);
  testing::write_file(tmp.path / "not-executable", "#!/bin/sh\n");
  EXPECT_EQ(FmClient::spawn_at(tmp.path / "not-executable"), std::nullopt);
}

}  // namespace
}  // namespace cw::classifier
