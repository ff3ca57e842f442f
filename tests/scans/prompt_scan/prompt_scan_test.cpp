// The prompt scan run: its local sources, ranking, de-duplication, model
// pass, counts, cut and events.
#include "scans/prompt_scan/prompt_scan.h"
#include "scans/prompt_scan/prompt_test.h"
#include "sensitivity/prompt_judge.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <vector>

#include "base/text.h"
#include "scans/prompt_scan/local_sources.h"
#include "prompt_fixture.h"
#include "browsers/catalog.h"

namespace cw::prompt_scan {
namespace {

using classifier::ClassifyResponse;
using platform::Loc;
namespace fs = std::filesystem;
using testing::DEBT_PROMPT;
using testing::framed;
using testing::LEGAL_PROMPT;
using testing::THERAPY_PROMPT;

// Records every event payload published on a bus.
struct EventLog {
  EventBus bus;
  std::mutex mutex;
  std::vector<std::string> payloads;
  EventLog() {
    bus.subscribe([this](std::string_view event, const std::string& payload) {
      std::lock_guard lock(mutex);
      if (event == SCAN_PROGRESS_EVENT) payloads.push_back(payload);
    });
  }
};

// A classifier that answers from a table and counts the questions.
struct FakeModel {
  std::map<std::string, ClassifyResponse> answers;
  std::vector<std::string> asked;
  classifier::Classifier fn() {
    return [this](const std::string& prompt, Deadline) -> std::optional<ClassifyResponse> {
      asked.push_back(prompt);
      auto it = answers.find(prompt);
      if (it == answers.end()) return std::nullopt;
      return it->second;
    };
  }
};

ClassifyResponse answer(std::optional<std::string> category, std::optional<std::uint8_t> score,
                        std::optional<std::string> reason = std::nullopt, bool available = true) {
  ClassifyResponse r;
  r.id = "1";
  r.available = available;
  r.category = std::move(category);
  r.score = score;
  r.reason = std::move(reason);
  return r;
}

// Numbered variants of a sensitive sentence, each its own finding.
std::string many(int n, const std::string& base = LEGAL_PROMPT) {
  std::string bytes;
  for (int i = 0; i < n; ++i) bytes += framed(base + " case " + std::to_string(i));
  return bytes;
}

class PromptScan : public testing::PromptHome {
 protected:
  AiPromptScan run(std::uint32_t top_n = 8, bool use_fm = false, Clock::duration budget = SCAN_BUDGET) {
    return run_scan(top_n, use_fm, log_.bus, model_.fn(), budget);
  }
  EventLog log_;
  FakeModel model_;
};

TEST_F(PromptScan, EmptyHomeGivesAnEmptyResultAndThreeEvents) {
  const auto result = run(8, true);
  EXPECT_EQ(dump_json(to_json(result)),
            R"({"flagged":[],"total_prompts_scanned":0,"total_files_scanned":0,"category_counts":[],"source_counts":[],)"
            R"("used_foundation_models":false,"complete":true,"warnings":[]})");
  EXPECT_EQ(log_.payloads, (std::vector<std::string>{
                               R"({"stage":"ai_prompts","status":"started","label":"AI prompt classifier"})",
                               R"({"stage":"ai_prompts","status":"active","counts":{"files":0,"ai_prompts":0}})",
                               R"({"stage":"ai_prompts","status":"done"})"}));
  EXPECT_TRUE(model_.asked.empty());
}

TEST_F(PromptScan, ChatGptEncryptedCacheIsSummarisedNotRead) {
  const fs::path root = at(Loc::ChatGptAppSupport);
  write(root / "conversations-v3-abc" / "one.data", framed(LEGAL_PROMPT));
  write(root / "conversations-v3-abc" / "two.data", "x");
  write(root / "conversations-v3-def" / "three.data", "x");
  write(root / "conversations-v3-def" / "notes.json", "x");
  write(root / "conversations-v3" / "ignored.data", "x");  // no final dash
  write(root / "conversations-v3-file.data", "x");         // not a folder
  set_mtime(root / "conversations-v3-abc" / "one.data", 1709942400);   // 2024-03-09
  set_mtime(root / "conversations-v3-abc" / "two.data", 1715000000);
  set_mtime(root / "conversations-v3-def" / "three.data", 1720000000);  // 2024-07-03
  const auto result = run(8, true);
  EXPECT_EQ(result.total_files_scanned, 3u);
  EXPECT_EQ(result.total_prompts_scanned, 0u);
  ASSERT_EQ(result.flagged.size(), 1u);
  EXPECT_EQ(dump_json(to_json(result.flagged[0])),
            R"j({"source":"chatgpt_desktop","source_label":"ChatGPT (Mac app)","source_emoji":"💭",)j"
            R"j("project":"Encrypted on-disk cache","session_id":null,)j"
            R"j("prompt":"3 ChatGPT conversations cached locally on this Mac (encrypted, 2024-03-09 → 2024-07-03). )j"
            R"j(Contents are unreadable without your account key — but the files exist and are recoverable if your )j"
            R"j(device is compromised.","timestamp_unix":1720000000,"category":"DEVICE CACHE","category_emoji":"🔒",)j"
            R"j("score":60,"reason":"On-disk encrypted conversation cache — exists locally, recoverable.","judge":null,)j"
            R"j("kind":"cache summary","path":null,"also_found_in":[]})j");
  EXPECT_EQ(dump_json(Json(to_json(result)["category_counts"])), R"([["DEVICE CACHE",1]])");
  EXPECT_TRUE(model_.asked.empty());  // the model never sees the summary
}

TEST(UtcDate, YearMonthDayInUtc) {
  EXPECT_EQ(utc_date(0), "1970-01-01");
  EXPECT_EQ(utc_date(1709942400), "2024-03-09");
  EXPECT_EQ(utc_date(1709942399), "2024-03-08");
  EXPECT_EQ(utc_date(-1), "1969-12-31");
  EXPECT_EQ(utc_date(951782400), "2000-02-29");
  EXPECT_EQ(utc_date(-30610224000), "1000-01-01");
  EXPECT_EQ(utc_date(-30610224001), "0999-12-31");
}

TEST_F(PromptScan, LocalSourcesInOrderAndDuplicatesDropped) {
  // Claude desktop IndexedDB: only folders whose name mentions claude, only
  // .ldb and .log files, no lower size bound.
  const fs::path idb = at(Loc::ClaudeIndexedDb);
  write(idb / "https_claude.ai_0.indexeddb.leveldb" / "000003.log", framed(THERAPY_PROMPT));
  write(idb / "https_other.app_0.indexeddb.leveldb" / "000003.log", framed(DEBT_PROMPT));
  // A FIFO behind a leveldb name is counted but never blocks; a link to a
  // device outside the store is not followed at all.
  make_fifo(idb / "https_claude.ai_0.indexeddb.leveldb" / "000004.log");
  fs::create_symlink("/dev/zero", idb / "https_claude.ai_0.indexeddb.leveldb" / "000005.ldb");
  // The same sentence in two app caches: only the first-ranked survives.
  const std::string padded = framed(LEGAL_PROMPT) + std::string(200, '\0');
  write(at(Loc::ChatGptCache) / "Cache.db", padded);
  write(at(Loc::ClaudeCache) / "Cache_Data" / "f_000001", padded);
  // Per-user system cache: the first listable <x>/<y>/C folder.
  fs::create_directories(system_cache_root_ / "aa" / "no-cache-here");
  write(system_cache_root_ / "zz" / "user" / "C" / "ai.perplexity.mac" / "blob", framed(DEBT_PROMPT) + padded);

  const auto result = run(8);
  EXPECT_EQ(result.total_files_scanned, 5u);
  EXPECT_EQ(result.total_prompts_scanned, 5u);
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& p : result.flagged) got.emplace_back(p.source, p.prompt.substr(0, 12));
  // Ranked by score: Therapy 9, then the three 8s in source order, the
  // duplicate from the Claude cache and the system cache dropped.
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                     {"claude_desktop", THERAPY_PROMPT.substr(0, 12)},
                     {"chatgpt_app_cache", LEGAL_PROMPT.substr(0, 12)},
                     {"perplexity_temp", DEBT_PROMPT.substr(0, 12)},
                 }));
  EXPECT_EQ(dump_json(Json(to_json(result)["source_counts"])),
            R"j([["Claude (Mac app)",1],["ChatGPT (Mac app cache)",1],["Perplexity (system temp)",1]])j");
  EXPECT_TRUE(result.complete);
  EXPECT_TRUE(result.warnings.empty());
}

TEST_F(PromptScan, CutToTopNAfterCounting) {
  write(at(Loc::ClaudeCache) / "blob", many(10) + std::string(200, '\0'));
  const auto result = run(3);
  EXPECT_EQ(result.flagged.size(), 3u);
  EXPECT_EQ(dump_json(Json(to_json(result)["source_counts"])), R"j([["Claude (Mac app cache)",10]])j");
  EXPECT_EQ(dump_json(Json(to_json(result)["category_counts"])), R"([["Legal trouble",10]])");
  EXPECT_EQ(log_.payloads[1], R"({"stage":"ai_prompts","status":"active","counts":{"files":1,"ai_prompts":3}})");
  EXPECT_TRUE(run(0).flagged.empty());
}

TEST_F(PromptScan, CandidateCapSkipsLaterLocalSourcesButNotTheBrowsers) {
  write(at(Loc::ClaudeIndexedDb) / "claude_store" / "000003.log", many(600) + "\0");
  write(at(Loc::ChatGptCache) / "blob", framed(THERAPY_PROMPT) + std::string(200, '\0'));
  auto db = fixtures::create_chromium_history(*browsers::data_location(browsers::BrowserKind::Chrome) / "Default" / "History");
  fixtures::add_chromium_url(db, {"https://claude.ai/chat/1", DEBT_PROMPT, 1, fixtures::chromium_time(1700000000)});
  db.close();
  const auto result = run(1000);
  EXPECT_EQ(result.total_files_scanned, 1u);  // the app cache was skipped
  ASSERT_EQ(result.flagged.size(), 512u);     // 511 from the store (checked at the 512th), 1 from history
  EXPECT_EQ(result.flagged[0].source, "browser_ai_history");  // newest among equal scores
  // The result says it is not the whole picture, and what was left.
  EXPECT_FALSE(result.complete);
  EXPECT_EQ(result.warnings, (std::vector<std::string>{"stopped at 500 candidate findings after 1 file; not read to "
                                                       "the end: Claude (Mac app), ChatGPT (Mac app cache)"}));
}

TEST_F(PromptScan, BudgetEndingTheScanIsReportedAsIncomplete) {
  write(at(Loc::ClaudeIndexedDb) / "claude_store" / "000003.log", framed(THERAPY_PROMPT));
  write(at(Loc::ChatGptCache) / "blob", framed(LEGAL_PROMPT) + std::string(200, '\0'));
  auto db = fixtures::create_chromium_history(*browsers::data_location(browsers::BrowserKind::Chrome) / "Default" / "History");
  fixtures::add_chromium_url(db, {"https://claude.ai/chat/1", DEBT_PROMPT, 1, fixtures::chromium_time(1700000000)});
  db.close();
  // The same home read whole, then with its budget spent before the first source.
  const auto whole = run(8, false, std::chrono::hours(1));
  EXPECT_TRUE(whole.complete);
  EXPECT_TRUE(whole.warnings.empty());
  EXPECT_EQ(whole.flagged.size(), 3u);
  const auto cut = run(8, false, Clock::duration::zero());
  EXPECT_FALSE(cut.complete);
  EXPECT_TRUE(cut.flagged.empty());
  ASSERT_EQ(cut.warnings.size(), 1u);
  EXPECT_EQ(cut.warnings[0],
            "stopped at its 0-second budget after 0 files; not read to the end: Claude (Mac app), "
            "ChatGPT (Mac app cache), Chrome history, Chrome AI-site traces");
  const Json j = to_json(cut);
  EXPECT_EQ(j["complete"], false);
  EXPECT_EQ(dump_json(Json(j["warnings"])), dump_json(Json(cut.warnings)));
}

TEST(Rank, ScoreThenTimestampThenOrder) {
  auto p = [](std::string name, std::uint8_t score, std::optional<std::int64_t> ts) {
    AiPrompt a;
    a.prompt = std::move(name);
    a.score = score;
    a.timestamp_unix = ts;
    return a;
  };
  std::vector<AiPrompt> list{p("a", 8, std::nullopt), p("b", 9, std::nullopt), p("c", 8, 100),
                             p("d", 8, 200),          p("e", 8, std::nullopt), p("f", 60, std::nullopt)};
  rank(list);
  std::string order;
  for (const auto& e : list) order += e.prompt;
  EXPECT_EQ(order, "fbdcae");
  list.push_back(p("d", 1, std::nullopt));
  list.insert(list.begin(), p("c", 1, std::nullopt));
  dedupe(list);
  order.clear();
  for (const auto& e : list) order += e.prompt;
  EXPECT_EQ(order, "cfbdae");
}

TEST(DistinctTextKey, CopiesOfOneTextShareTheirKey) {
  const std::string key = distinct_text_key("I lost my job and cannot pay rent");
  for (const char* copy : {"I lost my job and cannot pay rent", "i lost my job and cannot pay rent.",
                           "  I lost my  job and\tcannot pay rent, ", "I LOST MY JOB AND CANNOT PAY RENT?!\"",
                           "I lost my job\nand cannot pay rent;"})
    EXPECT_EQ(distinct_text_key(copy), key) << copy;
  for (const char* other : {"I lost my job and cannot pay rent now", "I lost my jobs and cannot pay rent",
                            "I lost my job and cannot pay rent\u2026", "\"I lost my job and cannot pay rent"})
    EXPECT_NE(distinct_text_key(other), key) << other;
}

// One entry per distinct text, first the byte-equal copies, then those that
// differ only by case, spacing or a closing mark; every copy's store is
// named on the kept entry once, never the kept entry's own.
TEST(Dedupe, CopiesAreOneFindingNamingEveryStore) {
  auto p = [](std::string text, std::string label, std::string path, std::vector<FoundIn> also = {}) {
    AiPrompt a;
    a.source = "src_" + label;
    a.source_label = std::move(label);
    a.prompt = std::move(text);
    a.path = std::move(path);
    a.also_found_in = std::move(also);
    return a;
  };
  std::vector<AiPrompt> list{
      p("My rent is due and I have no money", "Claude via Chrome", "/a/ls.log"),
      p("I think I am pregnant", "Claude via Chrome", "/a/idb.ldb"),
      p("My rent is due and I have no money", "Claude via Chromium", "/b/ls.log"),
      p("my rent is due and I have no money.", "Claude via Chrome", "/a/ls.log"),  // same store: nothing to add
      p("My rent is due and I have no money,", "Claude via Brave", "/c/ls.log",
        {{"src_x", "Claude via Chromium", "/b/ls.log"}, {"src_y", "Claude via Edge", "/d/ls.log"}}),
      p("My rent is due and I have no money", "Claude via Chrome", "/a/other.log"),
  };
  dedupe(list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].prompt, "My rent is due and I have no money");
  EXPECT_EQ(list[0].source_label, "Claude via Chrome");
  std::vector<std::string> also;
  for (const auto& f : list[0].also_found_in) also.push_back(f.source + " " + f.source_label + " " + f.path);
  EXPECT_EQ(also, (std::vector<std::string>{"src_Claude via Chromium Claude via Chromium /b/ls.log",
                                            "src_Claude via Chrome Claude via Chrome /a/other.log",
                                            "src_Claude via Brave Claude via Brave /c/ls.log",
                                            "src_y Claude via Edge /d/ls.log"}));
  EXPECT_TRUE(list[1].also_found_in.empty());
  const Json j = to_json(list[0]);
  EXPECT_EQ(j["also_found_in"].size(), 4u);
  EXPECT_EQ(j["path"], "/a/ls.log");
}

class ModelPass : public ::testing::Test {
 protected:
  static AiPrompt entry(const std::string& prompt, std::uint8_t score = 8) {
    AiPrompt a;
    a.source = "s";
    a.prompt = prompt;
    a.category = "Legal trouble";
    a.category_emoji = "\u2696\ufe0f";
    a.score = score;
    a.reason = "catalog reason";
    return a;
  }
  FakeModel model_;
};

TEST_F(ModelPass, AppliesTheModelsVerdicts) {
  const std::string none_lower = "first prompt that the model calls harmless";
  const std::string unknown = "second prompt with a category it invents";
  const std::string big = "third prompt with an absurdly high score";
  const std::string known = "fourth prompt that the model moves to health";
  const std::string no_answer = "fifth prompt that gets no answer at all";
  const std::string unavailable = "sixth prompt while the model is unavailable";
  const std::string zero = "seventh prompt with a zero score from model";
  model_.answers[none_lower] = answer(" none\n", 7);
  model_.answers[unknown] = answer("ASTROLOGY", 9);
  model_.answers[big] = answer("legal", 200, "model reason");
  model_.answers[known] = answer("  medical ", std::nullopt);
  model_.answers[unavailable] = answer("MEDICAL", 9, std::nullopt, false);
  model_.answers[zero] = answer("DEBT", 0);
  std::vector<AiPrompt> list;
  for (const auto& s : {none_lower, unknown, big, known, no_answer, unavailable, zero}) list.push_back(entry(s));
  model_pass(list, 8, testing::far_deadline(), model_.fn());

  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0].prompt, big);
  EXPECT_EQ(list[0].score, 10);
  EXPECT_EQ(list[0].reason, "model reason");
  EXPECT_EQ(list[1].prompt, unknown);
  EXPECT_EQ(list[1].score, 9);
  EXPECT_EQ(list[1].category, "Legal trouble");
  EXPECT_EQ(list[1].reason, "catalog reason");
  EXPECT_EQ(list[2].prompt, known);
  EXPECT_EQ(list[2].category, "Health / medical");
  EXPECT_EQ(list[2].category_emoji, "\U0001FA7A");
  EXPECT_EQ(list[2].score, 8);  // no score in the answer: the entry's own
  EXPECT_EQ(list[3].prompt, no_answer);
  EXPECT_EQ(list[4].prompt, unavailable);
  EXPECT_EQ(list[4].score, 8);
}

// The rule-based judge stands in for a missing model only: once the model
// answers, its findings the model did not reach go, and every entry the
// model answered for names it as its judge. Without answers nothing changes.
TEST_F(ModelPass, RuleBasedFindingsStandInOnlyWhileNoModelAnswers) {
  const std::string by_catalog = "first prompt the catalog placed and the model confirms";
  const std::string by_rules_answered = "second prompt the rules placed and the model confirms";
  const std::string by_rules_unanswered = "third prompt the rules placed that the model never saw";
  const auto judged = [&](const std::string& prompt, std::string_view judge) {
    AiPrompt e = entry(prompt);
    e.judge = std::string(judge);
    return e;
  };
  const std::vector<AiPrompt> start = {judged(by_catalog, CATALOG_JUDGE),
                                       judged(by_rules_answered, sensitivity::RULE_BASED_JUDGE),
                                       judged(by_rules_unanswered, sensitivity::RULE_BASED_JUDGE)};

  std::vector<AiPrompt> silent = start;
  EXPECT_FALSE(model_pass(silent, 8, testing::far_deadline(), model_.fn()));
  ASSERT_EQ(silent.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(silent[i].judge, start[i].judge) << i;

  model_.answers[by_catalog] = answer("LEGAL", 8);
  model_.answers[by_rules_answered] = answer("LEGAL", 7);
  std::vector<AiPrompt> answered = start;
  EXPECT_TRUE(model_pass(answered, 8, testing::far_deadline(), model_.fn()));
  ASSERT_EQ(answered.size(), 2u);
  EXPECT_EQ(answered[0].prompt, by_catalog);
  EXPECT_EQ(answered[1].prompt, by_rules_answered);
  for (const auto& e : answered) EXPECT_EQ(e.judge, std::string(MODEL_JUDGE)) << e.prompt;
}

TEST_F(ModelPass, SkipsCacheAndShortEntriesAndStopsAtTheBudget) {
  std::vector<AiPrompt> list;
  AiPrompt cache = entry("12 ChatGPT conversations cached locally on this Mac", 60);
  cache.category = "DEVICE CACHE";
  list.push_back(cache);
  list.push_back(entry("too short to judge here"));  // 23 bytes
  for (int i = 0; i < 6; ++i) {
    const std::string s = "a long enough prompt number " + std::to_string(i);
    list.push_back(entry(s));
    if (i != 1) model_.answers[s] = answer("LEGAL", 8);  // #1 gets no answer: not counted
  }
  model_pass(list, 2, testing::far_deadline(), model_.fn());
  EXPECT_EQ(model_.asked, (std::vector<std::string>{"a long enough prompt number 0", "a long enough prompt number 1",
                                                    "a long enough prompt number 2", "a long enough prompt number 3",
                                                    "a long enough prompt number 4"}));
  model_.asked.clear();
  model_pass(list, 8, Clock::now() + std::chrono::milliseconds(600), model_.fn());
  EXPECT_TRUE(model_.asked.empty());  // under 0.7 s left
  model_pass(list, 0, testing::far_deadline(), model_.fn());
  EXPECT_TRUE(model_.asked.empty());  // topN 0: no budget
}

TEST_F(PromptScan, ModelOnlyWhenAskedFor) {
  write(at(Loc::ClaudeCache) / "blob", framed(LEGAL_PROMPT) + framed(DEBT_PROMPT) + std::string(200, '\0'));
  model_.answers[LEGAL_PROMPT] = answer("none", 7);
  EXPECT_EQ(run(8, false).flagged.size(), 2u);
  EXPECT_TRUE(model_.asked.empty());
  const auto judged = run(8, true);
  ASSERT_EQ(judged.flagged.size(), 1u);
  EXPECT_EQ(judged.flagged[0].prompt, DEBT_PROMPT);
  EXPECT_EQ(dump_json(Json(to_json(judged)["category_counts"])), R"([["Debt / loans",1]])");
  EXPECT_EQ(model_.asked.size(), 2u);
}

}  // namespace
}  // namespace cw::prompt_scan
