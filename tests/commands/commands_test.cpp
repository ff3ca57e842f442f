// The command table: argument rules, refusals before any work, task dispatch
// and the failure texts of task commands.
#include "commands/commands.h"
#include "base/platform.h"
#include "fixtures/browser_fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

namespace cw::commands {
namespace {

namespace fs = std::filesystem;

// Points HOME at a temporary folder for each process and selects the macOS layout, so tests place
// Chrome profiles under Library/Application Support inside it. Every published payload is
// collected under m_, because task replies and events can come from pool threads.
class CommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps test processes that run at the same time from
    // sharing one home.
    home_ = fs::temp_directory_path() / ("cw_cmd_home_" + std::to_string(::getpid()));
    fs::create_directories(home_);
    // HOME is saved here (an empty string if it is unset) and put back in TearDown.
    old_home_ = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home_.c_str(), 1);
    platform::select_layout(&platform::MACOS_LAYOUT);
    // Only the payload is kept and the topic is ignored; the lock is needed because publishing can
    // happen on any thread.
    bus_.subscribe([this](std::string_view, const std::string& payload) {
      std::lock_guard lock(m_);
      events_.push_back(payload);
    });
  }
  void TearDown() override {
    // Undoes SetUp in reverse order: the layout first, then HOME, then the temporary home and
    // everything the commands wrote into it.
    platform::select_layout(nullptr);
    setenv("HOME", old_home_.c_str(), 1);
    fs::remove_all(home_);
  }

  CommandResult call(std::string_view name, const Json& args) { return call_blocking(name, args, ctx_); }
  std::size_t event_count() {
    std::lock_guard lock(m_);
    return events_.size();
  }

  fs::path home_;
  std::string old_home_;
  EventBus bus_;
  TaskPool pool_{2};
  CommandContext ctx_{bus_, pool_, {}};
  std::mutex m_;
  std::vector<std::string> events_;
};

TEST_F(CommandsTest, RefusesBadArgumentsBeforeTheOperationStarts) {
  struct Case {
    const char* command;
    const char* args;
    const char* error;
  };
  // Refusal texts follow the form "invalid args `key` for command `name`: reason". topN must fit a
  // u32, so -1, 4294967296 (2^32) and 8.5 are refused. The opener command reports its name as
  // `open_url`, while a URL with a scheme other than http or https gets a text of its own.
  const Case cases[] = {
      {"classify_history", R"({"topN": -1})",
       "invalid args `topN` for command `classify_history`: invalid value: integer `-1`, expected u32"},
      {"classify_history", R"({"topN": "8"})",
       "invalid args `topN` for command `classify_history`: invalid type: string \"8\", expected u32"},
      {"classify_history", R"({"topN": 4294967296})",
       "invalid args `topN` for command `classify_history`: invalid value: integer `4294967296`, expected u32"},
      {"classify_history", R"({"topN": 8.5})",
       "invalid args `topN` for command `classify_history`: invalid type: floating point `8.5`, expected u32"},
      {"classify_ai_prompts", R"({"topN": 8, "useFm": "yes"})",
       "invalid args `useFm` for command `classify_ai_prompts`: invalid type: string \"yes\", expected a boolean"},
      {"classify_ai_prompts", R"({"topN": true})",
       "invalid args `topN` for command `classify_ai_prompts`: invalid type: boolean `true`, expected u32"},
      {"privacy_score", R"({})",
       "invalid args `scan` for command `privacy_score`: command privacy_score missing required key scan"},
      {"privacy_score", R"({"scan": 5})", nullptr},  // malformed: refused, reason left to the reader
      {"plugin:opener|open_url", R"({})",
       "invalid args `url` for command `open_url`: command open_url missing required key url"},
      {"plugin:opener|open_url", R"({"url": "https://example.org", "with": "firefox"})", nullptr},
      {"plugin:opener|open_url", R"({"url": "file:///etc/passwd"})",
       "only http and https addresses can be opened"},
      {"plugin:opener|open_url", R"j({"url": "javascript:alert(1)"})j",
       "only http and https addresses can be opened"},
      {"erase_browser_data", R"({"dryRun": true})",
       "invalid args `selection` for command `erase_browser_data`: command erase_browser_data missing required key "
       "selection"},
      {"erase_browser_data", R"({"selection": 5})",
       "invalid args `selection` for command `erase_browser_data`: invalid type: integer `5`, expected a map"},
      {"erase_browser_data", R"({"selection": {"history": "yes"}})",
       "invalid args `selection` for command `erase_browser_data`: field history: invalid type: string \"yes\", "
       "expected a boolean"},
      {"erase_browser_data", R"({"selection": {"keep_signed_in_hosts": ["x.com", 3]}})",
       "invalid args `selection` for command `erase_browser_data`: field keep_signed_in_hosts: invalid type: "
       "integer `3`, expected a string"},
      {"erase_browser_data", R"({"selection": {}, "dryRun": "no"})",
       "invalid args `dryRun` for command `erase_browser_data`: invalid type: string \"no\", expected a boolean"},
      {"erase_browser_data", R"({"selection": {}, "browsers": ["Netscape"]})",
       "invalid args `browsers` for command `erase_browser_data`: unknown browser string \"Netscape\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args);
    auto r = call(c.command, Json::parse(c.args));
    EXPECT_FALSE(r.ok);
    // A case with a null error accepts any text that contains "invalid args `", without fixing the
    // reason.
    if (c.error) {
      EXPECT_EQ(r.error, c.error);
    } else {
      EXPECT_NE(r.error.find("invalid args `"), std::string::npos) << r.error;
    }
  }
  // No operation ran, so nothing was announced.
  EXPECT_EQ(event_count(), 0u);
}

// An absent key, a null key and a null argument object all count as "not given", and 0 and
// 4294967295 (the largest u32) are in range. The operation may still fail, but it must not be
// refused as bad arguments.
TEST_F(CommandsTest, AbsentOrNullOptionalArgumentsAreNotGiven) {
  // Both forms reach the operation (whatever it answers), rather than being refused.
  for (const char* args : {"{}", R"({"topN": null})", R"({"topN": 0})", R"({"topN": 4294967295})", "null"}) {
    SCOPED_TRACE(args);
    auto r = call("classify_history", Json::parse(args));
    if (!r.ok) {
      EXPECT_EQ(r.error.find("invalid args"), std::string::npos) << r.error;
    }
  }
  // A null useFm is likewise treated as not given, even when it sits beside a valid topN.
  auto r = call("classify_ai_prompts", Json::parse(R"({"topN": 8, "useFm": null})"));
  if (!r.ok) {
    EXPECT_EQ(r.error.find("invalid args"), std::string::npos) << r.error;
  }
}

TEST_F(CommandsTest, EraseAnswersPerProfileWithTheTrackerListAndTheBackupFolder) {
  const fs::path profile = home_ / "Library/Application Support/Google/Chrome/Default";
  fs::create_directories(profile);
  {
    // The cookie store holds five hosts: one tracker, two under the kept host kept.org, and two
    // other first-party hosts.
    auto c = fixtures::create_chromium_cookies(profile / "Cookies");
    // "dubbing.community.test" contains a tracker's name ("bing.com") and is no tracker.
    for (const char* host : {".doubleclick.net", ".kept.org", "a.kept.org", "other.org", "dubbing.community.test"})
      fixtures::add_chromium_cookie(c, host);
  }
  // With kept.org kept signed in, the expected counts are 1 third-party cookie (doubleclick) and 2
  // first-party ones (other.org and dubbing.community.test), so cookies of a kept host and of its
  // subdomains are spared.
  const Json selection = Json::parse(R"({"history": true, "cookies_third_party": true, "cookies_first_party": true,
      "search_history": true, "autofill": true, "saved_logins": false, "keep_signed_in_hosts": ["kept.org"]})");
  // The dry run comes first on the same store; the real erase still deletes 1 and 2 cookies
  // afterwards, which shows that the dry run removed nothing.
  for (const bool dry : {true, false}) {
    SCOPED_TRACE(dry ? "dry run" : "erase");
    auto r = call("erase_browser_data", Json{{"selection", selection}, {"dryRun", dry}, {"browsers", {"Chrome"}}});
    ASSERT_TRUE(r.ok) << r.error;
    const Json& out = r.value;
    EXPECT_EQ(out["dry_run"], dry);
    ASSERT_EQ(out["profiles"].size(), 1u);
    EXPECT_EQ(out["profiles"][0]["browser"], "Chrome");
    EXPECT_EQ(out["profiles"][0]["outcome"], dry ? "would_erase" : "erased");
    EXPECT_EQ(out["profiles"][0]["deleted"], Json::parse(R"({"cookies_third_party": 1, "cookies_first_party": 2})"));
    EXPECT_TRUE(out["skipped"].empty());
    // Each kept host is reported back, together with whether any cookie in the store matched it.
    EXPECT_EQ(out["kept"], Json::parse(R"([{"host": "kept.org", "matched": true}])"));
    // Only a real erase writes a backup, and the backup folder holds a manifest.json.
    if (dry) {
      EXPECT_TRUE(out["backup"].is_null());
    } else {
      ASSERT_TRUE(out["backup"].is_string());
      EXPECT_TRUE(fs::exists(fs::path(out["backup"].get<std::string>()) / "manifest.json"));
    }
  }
  std::lock_guard lock(m_);
  ASSERT_FALSE(events_.empty());
  // The events of both runs are collected; the first one must be exactly this start announcement
  // for the erase stage.
  EXPECT_EQ(events_.front(), R"({"stage":"erase","status":"started","label":"Erasing browser data"})");
}

TEST_F(CommandsTest, BackupsAreListedRestoredAndDeletedByNameOnly) {
  const fs::path profile = home_ / "Library/Application Support/Google/Chrome/Default";
  fs::create_directories(profile);
  {
    auto c = fixtures::create_chromium_cookies(profile / "Cookies");
    fixtures::add_chromium_cookie(c, "other.org");
  }
  const std::string cookies = fixtures::file_bytes(profile / "Cookies");
  auto listed = call("list_erase_backups", Json::object());
  ASSERT_TRUE(listed.ok) << listed.error;
  // Before any erase, the backup list is an empty array, not null.
  EXPECT_EQ(listed.value, Json::array());
  // Even an empty selection makes a backup, which is then listed with Chrome, marked finished and
  // given a non-zero size.
  auto erased = call("erase_browser_data", Json{{"selection", Json::object()}, {"browsers", {"Chrome"}}});
  ASSERT_TRUE(erased.ok) << erased.error;
  listed = call("list_erase_backups", Json::object());
  ASSERT_EQ(listed.value.size(), 1u) << listed.value.dump();
  const std::string name = listed.value[0]["name"].get<std::string>();
  EXPECT_EQ(listed.value[0]["browsers"], Json::array({"Chrome"}));
  EXPECT_EQ(listed.value[0]["unfinished"], false);
  EXPECT_GT(listed.value[0]["size_bytes"].get<std::uint64_t>(), 0u);

  // A name that climbs out of the backup folder, the backup's full path, "..", and an empty name
  // are all refused; only the bare listed name is accepted.
  for (const std::string& bad : std::vector<std::string>{"../" + name, listed.value[0]["path"].get<std::string>(), "..", ""}) {
    auto refused = call("restore_erase_backup", Json{{"name", bad}});
    EXPECT_FALSE(refused.ok) << bad;
  }
  auto restored = call("restore_erase_backup", Json{{"name", name}});
  ASSERT_TRUE(restored.ok) << restored.error;
  EXPECT_EQ(restored.value["profiles"][0]["restored"], true) << restored.value.dump();
  // Restore puts back a Cookies file byte-for-byte equal to the one read before the erase.
  EXPECT_EQ(fixtures::file_bytes(profile / "Cookies"), cookies);

  auto deleted = call("delete_erase_backup", Json{{"name", name}});
  ASSERT_TRUE(deleted.ok) << deleted.error;
  // A successful delete answers null, removes the backup from the list, and makes a second delete
  // of the same name fail.
  EXPECT_TRUE(deleted.value.is_null());
  EXPECT_EQ(call("list_erase_backups", Json::object()).value, Json::array());
  EXPECT_FALSE(call("delete_erase_backup", Json{{"name", name}}).ok);
}

// dispatch returns false and never calls the reply for a name that is not in the table. The bare
// "open_url" is not accepted either; only the "plugin:opener|open_url" form used above is.
TEST_F(CommandsTest, UnknownNamesAreLeftUnhandled) {
  bool replied = false;
  EXPECT_FALSE(dispatch("no_such_command", Json::object(), ctx_, [&](CommandResult) { replied = true; }));
  EXPECT_FALSE(replied);
  EXPECT_FALSE(dispatch("open_url", Json::object(), ctx_, [&](CommandResult) { replied = true; }));
  EXPECT_FALSE(replied);
}

TEST_F(CommandsTest, TableListsEveryCommandWithWhereItRuns) {
  // Comparing whole maps requires the table to hold exactly these names, none missing and none
  // extra. Task rows carry the prefix put in front of their failure texts, and inline rows carry
  // an empty prefix.
  std::map<std::string, std::pair<RunsOn, std::string>> want = {
      {"scan_browsers", {RunsOn::Inline, ""}},
      {"privacy_score", {RunsOn::Inline, ""}},
      {"scan_ai_history", {RunsOn::Inline, ""}},
      {"classify_history", {RunsOn::Task, "classify_history task failed: "}},
      {"classify_ai_prompts", {RunsOn::Task, "scan task failed: "}},
      {"scan_secrets", {RunsOn::Task, "secret scan failed: "}},
      {"clear_ai_caches", {RunsOn::Task, "clear task failed: "}},
      {"erase_browser_data", {RunsOn::Task, "erase task failed: "}},
      {"list_erase_backups", {RunsOn::Task, "backup task failed: "}},
      {"restore_erase_backup", {RunsOn::Task, "restore task failed: "}},
      {"delete_erase_backup", {RunsOn::Task, "delete task failed: "}},
      {"estimate_ai_cache_size", {RunsOn::Task, "estimate task failed: "}},
      {"fm_classifier_status", {RunsOn::Inline, ""}},
      {"is_running_from_dmg", {RunsOn::Inline, ""}},
      {"install_to_applications", {RunsOn::Inline, ""}},
      {"start_window_drag", {RunsOn::Inline, ""}},
      {"tray_hide_window", {RunsOn::Inline, ""}},
  };
  std::map<std::string, std::pair<RunsOn, std::string>> got;
  for (const auto& row : command_table())
    got[std::string(row.name)] = {row.runs, std::string(row.failure_prefix)};
  EXPECT_EQ(got, want);
}

// Two estimate calls are dispatched without waiting in between; both must be answered, and each
// reply must arrive on a thread other than the caller's.
TEST_F(CommandsTest, TaskCommandsAnswerFromThePoolAndOverlappingCallsBothComplete) {
  std::mutex m;
  std::condition_variable cv;
  int answered = 0;
  std::vector<std::thread::id> reply_threads;
  const auto caller = std::this_thread::get_id();
  for (int i = 0; i < 2; ++i) {
    // The reply lambda captures locals by reference; this is sound only because the wait below
    // keeps them alive until both replies have run.
    ASSERT_TRUE(dispatch("estimate_ai_cache_size", nullptr, ctx_, [&](CommandResult r) {
      std::lock_guard lock(m);
      EXPECT_TRUE(r.ok) << r.error;
      reply_threads.push_back(std::this_thread::get_id());
      ++answered;
      cv.notify_all();
    }));
  }
  std::unique_lock lock(m);
  // The predicate form handles replies that arrive before the wait begins, as well as spurious
  // wakeups; if 30 seconds pass without both replies, the test fails instead of hanging.
  ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return answered == 2; }));
  for (auto id : reply_threads) EXPECT_NE(id, caller);
}

TEST_F(CommandsTest, WindowCommandsUseTheHostsHooks) {
  // With no hook set, the command fails.
  EXPECT_FALSE(call("tray_hide_window", Json::object()).ok);  // no window in this host
  int hides = 0;
  ctx_.hooks.tray_hide_window = [&]() -> Result<> {
    ++hides;
    return {};
  };
  ctx_.hooks.start_window_drag = []() -> Result<> { return failure("no pointer press"); };
  auto hidden = call("tray_hide_window", Json::object());
  EXPECT_TRUE(hidden.ok);
  EXPECT_TRUE(hidden.value.is_null());
  EXPECT_EQ(hides, 1);
  auto drag = call("start_window_drag", Json::object());
  EXPECT_FALSE(drag.ok);
  EXPECT_EQ(drag.error, "no pointer press");
  std::string opened;
  // The hook receives the URL exactly as given, query string included, once its scheme has passed
  // the http/https check.
  ctx_.hooks.open_url = [&](const std::string& u) -> Result<> {
    opened = u;
    return {};
  };
  EXPECT_TRUE(call("plugin:opener|open_url", Json{{"url", "https://example.org/a?b=c"}}).ok);
  EXPECT_EQ(opened, "https://example.org/a?b=c");
}

}  // namespace
}  // namespace cw::commands

namespace cw::commands {
namespace {

// A thrown std::exception becomes the prefix followed by its message. A thrown value that is not
// an exception still yields text starting with the prefix. A failure returned normally passes
// through without the prefix.
TEST(RunGuarded, AbnormalEndsBecomeThePrefixedFailureText) {
  auto thrown = run_guarded([]() -> CommandResult { throw std::runtime_error("disk vanished"); },
                            "clear task failed: ");
  EXPECT_FALSE(thrown.ok);
  EXPECT_EQ(thrown.error, "clear task failed: disk vanished");
  auto odd = run_guarded([]() -> CommandResult { throw 42; }, "scan task failed: ");
  EXPECT_FALSE(odd.ok);
  // rfind with start position 0 only matches at the beginning, so this checks that the error
  // starts with the prefix.
  EXPECT_EQ(odd.error.rfind("scan task failed: ", 0), 0u);
  auto own = run_guarded([] { return CommandResult::failure("its own text"); }, "x: ");
  EXPECT_EQ(own.error, "its own text");
}

}  // namespace
}  // namespace cw::commands
