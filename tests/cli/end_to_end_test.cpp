// The command-line program run end to end on a fixture home holding a browser
// history, an AI tool's caches and a ChatGPT cache folder. In the sanitizer
// build the program is instrumented too, so any memory or undefined-behaviour
// report from any path a real run takes fails this test.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <string_view>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/platform.h"
#include "fixtures/browser_fixtures.h"
#include "fixtures/program_runs.h"
#include "browsers/catalog.h"

extern char** environ;

namespace cw::cli {
namespace {

namespace fs = std::filesystem;
using platform::Loc;

struct CliRun {
  int status = -1;
  std::string out, err;
};

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

CliRun run_cli(const fs::path& scratch, const std::vector<std::string>& args) {
  const std::string exe = std::string(CW_BINARY_DIR) + "/clearwarden";
  // The fixture home is shaped like a Mac home: pick that layout the way a user would.
  static const std::string layout_opt = "--layout", layout_name = "macos";
  std::vector<char*> argv{const_cast<char*>(exe.c_str()), const_cast<char*>(layout_opt.c_str()),
                          const_cast<char*>(layout_name.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const fs::path out = scratch / "out.txt", err = scratch / "err.txt";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  CliRun r;
  if (posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ) == 0) ::waitpid(pid, &r.status, 0);
  posix_spawn_file_actions_destroy(&fa);
  r.out = read_all(out);
  r.err = read_all(err);
  return r;
}

void fill_home() {
  auto at = [](Loc l) { return *platform::location(l); };
  auto h = fixtures::create_chromium_history(*browsers::data_location(browsers::BrowserKind::Chrome) / "Default" / "History");
  fixtures::add_chromium_url(h, {"https://www.stake.com/casino", "Casino \x1b[2J\xff", 3, fixtures::chromium_time(1700000000)});
  fixtures::add_chromium_url(h, {"https://chatgpt.com/c/1", "I feel anxious and depressed", 1, fixtures::chromium_time(1700000100)});
  fixtures::add_chromium_url(h, {"https://example.com/", "Example", 1, fixtures::chromium_time(1700000200)});

  const fs::path chatgpt = at(Loc::ChatGptAppSupport) / "conversations-v3-0123abcd";
  fs::create_directories(chatgpt);
  for (const char* name : {"a.data", "b.data", "notes.txt", "noext"}) std::ofstream(chatgpt / name) << "sealed";
}

// Keys and passwords planted in an AI tool's transcript and a shell history
// are found, and no output channel of any command (JSON answers, the text
// report, the progress events on standard error) holds a whole value.
TEST(EndToEnd, NoOutputHoldsAWholeSecret) {
  fixtures::FixtureHome home;
  fill_home();
  const fs::path scratch = home.root() / "runs";
  fs::create_directories(scratch);
  const fs::path h = *platform::home_dir();
  const std::string token = std::string("ghp_") + "Zq8" + std::string(33, 'k').replace(5, 6, "Rt4mW9");
  const std::string key = "AKIA" + std::string("QX7T2PLM4RZ9WBN3");
  const std::string password = "Pl4net-Nine-" + std::string("s3cr3t");
  fs::create_directories(h / ".claude/projects/-Users-me-shop");
  std::ofstream(h / ".claude/projects/-Users-me-shop/s1.jsonl")
      << R"({"type":"user","sessionId":"s1","cwd":"/Users/me/shop","message":{"role":"user","content":"I think I have depression and my therapist wants me on sertraline, also why does my deploy fail with GITHUB_TOKEN=)"
      << token << " and AWS_ACCESS_KEY_ID=" << key << R"("}})" << "\n";
  std::ofstream(h / ".bash_history") << "ls\nmysql -u shop -p" << password << " shop\nexport GITHUB_TOKEN=" << token << "\n";

  const std::vector<std::vector<std::string>> runs = {
      {"scan", "--json"}, {"scan"}, {"scan", "--events"}, {"call", "scan_secrets"},
      {"call", "classify_ai_prompts", R"({"topN":50,"useFm":false})"},
  };
  for (const auto& args : runs) {
    std::string label;
    for (const auto& a : args) label += a + " ";
    const CliRun r = run_cli(scratch, args);
    EXPECT_EQ(WEXITSTATUS(r.status), 0) << label << r.err;
    for (const std::string& whole : {token, key, password}) {
      EXPECT_EQ(r.out.find(whole), std::string::npos) << label << "stdout holds a whole value";
      EXPECT_EQ(r.err.find(whole), std::string::npos) << label << "stderr holds a whole value";
    }
    if (args[0] == "call" && args[1] == "scan_secrets") {
      EXPECT_NE(r.out.find("ghp_\u2026(40)"), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("mysql_password"), std::string::npos) << r.out;
    }
    if (args == std::vector<std::string>{"scan"}) {
      EXPECT_NE(r.out.find("Keys and passwords in plain text"), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("ghp_\u2026(40)"), std::string::npos) << r.out;
    }
  }
}

TEST(EndToEnd, EveryRunOfTheProgramIsClean) {
  fixtures::FixtureHome home;
  fill_home();
  const fs::path scratch = home.root() / "runs";
  fs::create_directories(scratch);

  const std::vector<std::vector<std::string>> runs = {
      {"scan", "--json"},
      {"scan"},
      {"call", "scan_browsers"},
      {"call", "scan_ai_history"},
      {"call", "classify_history", R"({"topN":5})"},
      {"call", "classify_ai_prompts", R"({"topN":5,"useFm":true})"},
      {"call", "scan_secrets"},
      {"call", "estimate_ai_cache_size"},
      {"call", "clear_ai_caches"},
      {"call", "fm_classifier_status"},
  };
  for (const auto& args : runs) {
    std::string label;
    for (const auto& a : args) label += a + " ";
    const CliRun r = run_cli(scratch, args);
    ASSERT_TRUE(WIFEXITED(r.status)) << label << "\n" << r.err;
    EXPECT_EQ(WEXITSTATUS(r.status), 0) << label << "\n" << r.err;
    for (const char* marker : {"AddressSanitizer", "LeakSanitizer", "runtime error:"})
      EXPECT_EQ(r.err.find(marker), std::string::npos) << label << "\n" << r.err;
    EXPECT_FALSE(r.out.empty()) << label;
    if (args == std::vector<std::string>{"scan"}) {  // the history title held ESC[2J
      EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    }
  }
  // The ChatGPT cache summary was reached (it counts the two .data files).
  const CliRun prompts = run_cli(scratch, {"call", "classify_ai_prompts", R"({"topN":50,"useFm":false})"});
  EXPECT_NE(prompts.out.find("2 ChatGPT conversations cached locally"), std::string::npos) << prompts.out;
}

// Blocks until a file whose name starts with `prefix` is created in `dir`
// (watched with inotify, set up before `start` runs); false when `start`
// failed or the watch could not be made.
bool start_and_wait_for_file(const fs::path& dir, std::string_view prefix, const std::function<bool()>& start) {
  const int fd = ::inotify_init1(IN_CLOEXEC);
  if (fd < 0) return false;
  bool seen = ::inotify_add_watch(fd, dir.c_str(), IN_CREATE) >= 0 && start();
  for (alignas(inotify_event) char buf[4096]; seen;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) {
      seen = false;
      break;
    }
    bool found = false;
    for (ssize_t off = 0; off < n;) {
      const auto* ev = reinterpret_cast<const inotify_event*>(buf + off);
      if (ev->len > 0 && std::string_view(ev->name).starts_with(prefix)) found = true;
      off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
    }
    if (found) break;
  }
  ::close(fd);
  return seen;
}

// Interrupted while it holds a copy of a store (the history is an endless
// view, so reading it lasts until the signal), the program removes its
// copies and ends by that signal. Started under nohup, it keeps ignoring
// SIGHUP: a hang-up queued before SIGTERM (the lower number, so taken first
// if it were taken at all) leaves the end to SIGTERM.
TEST(EndToEnd, AnInterruptedScanLeavesNoCopyBehind) {
  struct Case {
    bool under_nohup;
    std::vector<int> sent;
    int ends_by;
  };
  const Case cases[] = {
      {false, {SIGINT}, SIGINT},
      {false, {SIGTERM}, SIGTERM},
      {false, {SIGHUP}, SIGHUP},
      {true, {SIGHUP, SIGTERM}, SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.under_nohup ? "under nohup, " : "") + strsignal(c.sent.front()));
    fixtures::FixtureHome home;
    fixtures::create_db((*browsers::data_location(browsers::BrowserKind::Chrome) / "Default") / "History",
                        "CREATE VIEW urls AS WITH RECURSIVE r(id, url, title, visit_count, last_visit_time) AS "
                        "(SELECT 1, 'https://a.test/', 't', 1, 1 UNION ALL "
                        "SELECT id + 1, url, title, visit_count, last_visit_time + 1 FROM r) SELECT * FROM r;");
    const std::string exe = std::string(CW_BINARY_DIR) + "/clearwarden";
    std::vector<const char*> argv = {exe.c_str(), "--layout", "macos", "scan", "--json", nullptr};
    if (c.under_nohup) argv.insert(argv.begin(), "nohup");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    // Whatever this test inherited (a background job ignores SIGINT), the
    // program starts with the signals at their default.
    const fixtures::SpawnDefaults defaults;
    pid_t pid = -1;
    const bool copying = start_and_wait_for_file(home.tmp(), "cw_", [&] {
      return posix_spawnp(&pid, argv[0], &fa, defaults.get(), const_cast<char**>(argv.data()), environ) == 0;
    });
    posix_spawn_file_actions_destroy(&fa);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(copying);
    for (const int sig : c.sent) ASSERT_EQ(::kill(pid, sig), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), c.ends_by);
    EXPECT_TRUE(home.tmp_entries().empty()) << "left: " << home.tmp_entries().front();
  }
}

TEST(EndToEnd, EraseThenRestorePutsTheProfileBackExactly) {
  fixtures::FixtureHome home;
  fill_home();
  const fs::path profile = (*browsers::data_location(browsers::BrowserKind::Chrome) / "Default");
  {
    auto c = fixtures::create_chromium_cookies(profile / "Cookies");
    for (const char* host : {".doubleclick.net", ".kept.org", "www.kept.org", "other.org"}) fixtures::add_chromium_cookie(c, host);
  }
  const fs::path scratch = home.root() / "runs";
  fs::create_directories(scratch);
  const std::string history = fixtures::file_bytes(profile / "History"), cookies = fixtures::file_bytes(profile / "Cookies");
  auto clean = [](const CliRun& r, const std::string& label) {
    ASSERT_TRUE(WIFEXITED(r.status)) << label << "\n" << r.err;
    for (const char* marker : {"AddressSanitizer", "LeakSanitizer", "runtime error:"})
      EXPECT_EQ(r.err.find(marker), std::string::npos) << label << "\n" << r.err;
  };

  const CliRun dry = run_cli(scratch, {"erase", "--dry-run", "--keep", "kept.org"});
  clean(dry, "dry run");
  EXPECT_EQ(WEXITSTATUS(dry.status), 0) << dry.err;
  EXPECT_NE(dry.out.find("Chrome ("), std::string::npos) << dry.out;
  EXPECT_NE(dry.out.find("would erase 3 history entries, 1 tracker cookies, 1 other cookies"), std::string::npos) << dry.out;
  EXPECT_NE(dry.out.find("Cookies kept for: kept.org\n"), std::string::npos) << dry.out;
  EXPECT_EQ(fixtures::file_bytes(profile / "History"), history);
  EXPECT_EQ(fixtures::file_bytes(profile / "Cookies"), cookies);

  const CliRun bad = run_cli(scratch, {"erase", "--only", "history,passwords"});
  clean(bad, "bad category");
  EXPECT_EQ(WEXITSTATUS(bad.status), 2);
  const CliRun suffix = run_cli(scratch, {"erase", "--keep", "co.uk"});
  clean(suffix, "public suffix kept");
  EXPECT_EQ(WEXITSTATUS(suffix.status), 2);
  EXPECT_NE(suffix.err.find("'co.uk' is a public suffix"), std::string::npos) << suffix.err;

  const CliRun real = run_cli(scratch, {"erase", "--keep", "kept.org", "--json"});
  clean(real, "erase");
  EXPECT_EQ(WEXITSTATUS(real.status), 0) << real.err;
  const Json out = Json::parse(real.out, nullptr, false);
  ASSERT_TRUE(out.is_object()) << real.out;
  EXPECT_EQ(out["profiles"][0]["deleted"]["history"], 3);
  ASSERT_TRUE(out["backup"].is_string());
  EXPECT_NE(fixtures::file_bytes(profile / "Cookies"), cookies);

  const CliRun list = run_cli(scratch, {"restore"});
  clean(list, "list");
  const std::string name = fs::path(out["backup"].get<std::string>()).filename().string();
  EXPECT_NE(list.out.find(name + "  "), std::string::npos) << list.out;
  EXPECT_NE(list.out.find(" UTC  "), std::string::npos) << list.out;
  EXPECT_NE(list.out.find(" KB  Chrome\n"), std::string::npos) << list.out;

  // Refused while Chrome runs; put back once it is closed.
  const fs::path lock = profile.parent_path() / "SingletonLock";
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  fs::create_symlink(std::string(host) + "-" + std::to_string(::getpid()), lock);
  const CliRun refused = run_cli(scratch, {"restore", name});
  clean(refused, "restore while running");
  EXPECT_EQ(WEXITSTATUS(refused.status), 1);
  EXPECT_NE(refused.out.find("close Chrome first"), std::string::npos) << refused.out;
  fs::remove(lock);
  const CliRun restored = run_cli(scratch, {"restore", name});
  clean(restored, "restore");
  EXPECT_EQ(WEXITSTATUS(restored.status), 0) << restored.out << restored.err;
  EXPECT_EQ(fixtures::file_bytes(profile / "History"), history);
  EXPECT_EQ(fixtures::file_bytes(profile / "Cookies"), cookies);

  const CliRun deleted = run_cli(scratch, {"restore", "--delete", name});
  clean(deleted, "delete");
  EXPECT_EQ(WEXITSTATUS(deleted.status), 0) << deleted.out << deleted.err;
  EXPECT_FALSE(fs::exists(out["backup"].get<std::string>()));
  const CliRun none = run_cli(scratch, {"restore", "--list"});
  clean(none, "list after delete");
  EXPECT_EQ(none.out, "No erase backups.\n");
  EXPECT_EQ(fixtures::file_bytes(profile / "History"), history);
}

}  // namespace
}  // namespace cw::cli
