// Serialisation of progress events and delivery through the event bus.
#include "base/scan_progress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace cw {
namespace {

TEST(ScanProgressJson, SerialisesOnlyPresentMembers) {
  struct Case {
    ScanProgress event;
    const char* json;
  };
  // Counts members are optional: one set to zero is serialised as 0, and an unset one is left out.
  Counts zeros;
  zeros.urls = 0;
  zeros.cookies = 0;
  zeros.passwords = 0;
  zeros.trackers = 0;
  Counts score;
  score.privacy_score = 62;
  Counts all;
  all.urls = 1;
  all.files = 2;
  all.cookies = 3;
  all.passwords = 4;
  all.ai_prompts = 5;
  all.trackers = 6;
  all.privacy_score = 100;
  // The last case builds an event with only its stage set, so its JSON holds nothing but "stage".
  const std::vector<Case> cases = {
      {started(stage::BROWSERS, "Browser histories"),
       R"({"stage":"browsers","status":"started","label":"Browser histories"})"},
      {active_resource(stage::BROWSERS, "Chrome", "Cookie jar"),
       R"({"stage":"browsers","status":"active","label":"Chrome","path":"Cookie jar"})"},
      {active_counts(stage::BROWSERS, zeros),
       R"({"stage":"browsers","status":"active","counts":{"urls":0,"cookies":0,"passwords":0,"trackers":0}})"},
      {active_counts(stage::SCORE, score), R"({"stage":"score","status":"active","counts":{"privacy_score":62}})"},
      {active_counts(stage::AI_PROMPTS, all),
       R"({"stage":"ai_prompts","status":"active","counts":{"urls":1,"files":2,"cookies":3,"passwords":4,"ai_prompts":5,"trackers":6,"privacy_score":100}})"},
      {done(stage::SCORE), R"({"stage":"score","status":"done"})"},
      {ScanProgress{stage::URL_CLASSIFY, std::nullopt, std::nullopt, std::nullopt, {}},
       R"({"stage":"url_classify"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(dump_json(to_json(c.event)), c.json);
}

TEST(ScanProgressJson, InvalidUtf8InLabelIsReplacedNotThrown) {
  // The bytes 0xff and 0xfe can never occur in valid UTF-8.
  auto e = active_resource(stage::AI_HISTORY, std::string("Tool \xff\xfe"), "App data dir");
  std::string out;
  ASSERT_NO_THROW(out = dump_json(to_json(e)));
  // Each invalid byte becomes one U+FFFD replacement character (EF BF BD), so the two bytes give
  // two replacements and the rest of the label is kept.
  EXPECT_NE(out.find("Tool \xEF\xBF\xBD\xEF\xBF\xBD"), std::string::npos);
}

TEST(EventBus, DeliversToEveryListenerAndSurvivesAThrowingOne) {
  EventBus bus;
  std::vector<std::string> got;
  // The throwing listener is subscribed first; delivery still goes on to the next one.
  bus.subscribe([](std::string_view, const std::string&) { throw std::runtime_error("broken listener"); });
  const int id = bus.subscribe([&](std::string_view name, const std::string& payload) {
    got.push_back(std::string(name) + " " + payload);
  });
  emit_progress(bus, done(stage::SCORE));
  ASSERT_EQ(got.size(), 1u);
  // Listeners receive the event name "scan-progress" and the JSON payload as separate arguments.
  EXPECT_EQ(got[0], R"(scan-progress {"stage":"score","status":"done"})");
  bus.unsubscribe(id);
  emit_progress(bus, done(stage::SCORE));
  // After unsubscribing by its id, the listener gets no further events.
  EXPECT_EQ(got.size(), 1u);
}

// What a throwing listener loses is counted on the bus, not swallowed unseen.
TEST(EventBus, CountsTheDeliveriesAThrowingListenerLost) {
  EventBus bus;
  EXPECT_EQ(bus.failed_deliveries(), 0u);
  int delivered = 0;
  bus.subscribe([](std::string_view, const std::string&) { throw std::runtime_error("broken listener"); });
  bus.subscribe([&](std::string_view, const std::string&) { ++delivered; });
  emit_progress(bus, done(stage::SCORE));
  // Raw emit goes through the same delivery path as emit_progress, so its loss is counted too.
  bus.emit("other", "{}");
  EXPECT_EQ(delivered, 2);
  // One throwing listener across two emits loses two deliveries.
  EXPECT_EQ(bus.failed_deliveries(), 2u);
}

TEST(EventBus, EmitsFromManyThreadsKeepingEachThreadsOrder) {
  EventBus bus;
  // Three threads call the listener at the same time, so it guards its vector with its own mutex.
  std::mutex m;
  std::vector<std::string> got;
  bus.subscribe([&](std::string_view, const std::string& payload) {
    std::lock_guard lock(m);
    got.push_back(payload);
  });
  std::vector<std::thread> threads;
  for (std::string_view s : {stage::BROWSERS, stage::AI_HISTORY, stage::URL_CLASSIFY}) {
    // s is captured by value so each thread keeps its own stage after the loop variable changes.
    threads.emplace_back([&bus, s] {
      emit_progress(bus, started(s, "t"));
      for (int i = 0; i < 100; ++i) {
        Counts c;
        c.urls = static_cast<std::uint64_t>(i);
        emit_progress(bus, active_counts(s, c));
      }
      emit_progress(bus, done(s));
    });
  }
  for (auto& t : threads) t.join();
  // 3 threads × (1 started + 100 counts + 1 done) = 306 payloads.
  ASSERT_EQ(got.size(), 3u * 102u);
  for (std::string_view s : {stage::BROWSERS, stage::AI_HISTORY, stage::URL_CLASSIFY}) {
    std::vector<std::string> mine;
    const std::string tag = "\"stage\":\"" + std::string(s) + "\"";
    for (const auto& p : got)
      if (p.find(tag) != std::string::npos) mine.push_back(p);
    ASSERT_EQ(mine.size(), 102u);
    EXPECT_NE(mine.front().find("started"), std::string::npos);
    EXPECT_NE(mine.back().find("done"), std::string::npos);
    // Index i + 1 skips the started event; the trailing "}" makes "urls":5 not match inside
    // "urls":50.
    for (int i = 0; i < 100; ++i)
      EXPECT_NE(mine[static_cast<std::size_t>(i + 1)].find("\"urls\":" + std::to_string(i) + "}"),
                std::string::npos);
  }
}

}  // namespace
}  // namespace cw
