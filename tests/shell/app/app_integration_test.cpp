// Starts the real clearwarden-app under a virtual X server on an empty home
// folder and reads the report of its self-test: the page came from the
// embedded assets, commands and a task command were answered, events
// arrived, the page's policy held, closing hid the window and "Run new scan"
// brought it back, and "Quit Clearwarden" ended the program with status 0.
// Snapshots of the page and the window are kept under test-artifacts/.
#include <cairo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>
#include <unordered_map>

#include "base/json.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string read_text(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string find_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const fs::path candidate = fs::path(dir) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

// The share of a PNG's pixels that differ from its most common colour (a
// blank or single-colour picture gives 0); nothing when it cannot be read.
std::optional<double> share_off_background(const fs::path& png) {
  cairo_surface_t* surface = cairo_image_surface_create_from_png(png.c_str());
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return std::nullopt;
  }
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  std::unordered_map<std::uint32_t, std::uint64_t> colours;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ++colours[reinterpret_cast<const std::uint32_t*>(data + y * stride)[x]];
  cairo_surface_destroy(surface);
  std::uint64_t most = 0;
  for (const auto& [colour, n] : colours) most = std::max(most, n);
  const auto total = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
  return total == 0 ? 0.0 : static_cast<double>(total - most) / static_cast<double>(total);
}

struct RunResult {
  bool timed_out = false;
  int status = -1;
  std::string err;
};

// Runs argv in its own process group with the given environment changes
// (an empty value removes the variable); output goes to files in `dir`.
RunResult run_program(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env_changes,
        const fs::path& dir, std::chrono::seconds timeout) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string kv = *e;
    const auto eq = kv.find('=');
    if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  for (const auto& [k, v] : env_changes) {
    if (v.empty()) env.erase(k);
    else env[k] = v;
  }
  std::vector<std::string> env_strings;
  for (const auto& [k, v] : env) env_strings.push_back(k + "=" + v);
  std::vector<char*> envp, args;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_copy = argv;
  for (auto& s : argv_copy) args.push_back(s.data());
  args.push_back(nullptr);

  const std::string out_file = (dir / "stdout.txt").string(), err_file = (dir / "stderr.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = -1;
  RunResult result;
  const int rc = posix_spawn(&pid, args[0], &actions, &attr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    result.err = "cannot start " + argv[0];
    return result;
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      result.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(-pid, SIGKILL);  // whatever the virtual display left behind
  result.status = status;
  result.err = read_text(err_file);
  return result;
}

class AppUnderXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    xvfb_run = find_program("xvfb-run");
    if (xvfb_run.empty()) GTEST_SKIP() << "xvfb-run is not installed; the window cannot be tested here";
    char tmpl[] = "/tmp/cw-app-test-home-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    home = tmpl;
  }
  void TearDown() override {
    if (!home.empty()) fs::remove_all(home);
  }

  // Runs the program's self-test; skips when no virtual display can start.
  cw::Json self_test(const std::string& name, bool with_session_bus) {
    artifacts = fs::path(CW_ARTIFACT_DIR) / name;
    fs::remove_all(artifacts);
    fs::create_directories(artifacts);
    const fs::path report = artifacts / "report.json";
    std::vector<std::string> argv = {xvfb_run, "-a", "-s", "-screen 0 1600x1200x24"};
    std::map<std::string, std::string> env = {{"HOME", home.string()},
                                              {"CLEARWARDEN_LAYOUT", "macos"},
                                              {"CW_SELFTEST_REPORT", report.string()},
                                              {"NO_AT_BRIDGE", "1"},
                                              {"GDK_BACKEND", "x11"},
                                              {"WAYLAND_DISPLAY", ""}};
    const std::string dbus_run_session = find_program("dbus-run-session");
    if (with_session_bus && !dbus_run_session.empty()) {
      argv.insert(argv.end(), {dbus_run_session, "--"});
      env["DBUS_SESSION_BUS_ADDRESS"] = "";
    } else {
      env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + (home / "no-such-bus").string();
    }
    argv.push_back(CW_APP_PATH);
    const RunResult r = run_program(argv, env, artifacts, std::chrono::seconds(420));
    if (!fs::exists(report)) {
      if (r.err.find("Xvfb failed to start") != std::string::npos ||
          r.err.find("cannot open a display") != std::string::npos) {
        skipped = true;
        return {};
      }
      ADD_FAILURE() << "no report (status " << r.status << (r.timed_out ? ", timed out" : "") << "):\n" << r.err;
      return {};
    }
    EXPECT_FALSE(r.timed_out) << r.err;
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << "status " << r.status << "\n" << r.err;
    cw::Json parsed = cw::Json::parse(read_text(report), nullptr, false);
    EXPECT_FALSE(parsed.is_discarded()) << read_text(report);
    return parsed.is_discarded() ? cw::Json() : parsed;
  }

  std::string xvfb_run;
  fs::path home;
  fs::path artifacts;
  bool skipped = false;
};

std::string embedded_page_title() {
  const std::string source = read_text(CW_PAGE_SOURCE_FILE);
  const std::string html = read_text(source.substr(0, source.find('\n')));
  const auto open = html.find("<title>");
  const auto close = html.find("</title>", open);
  if (open == std::string::npos || close == std::string::npos) return {};
  return html.substr(open + 7, close - open - 7);
}

TEST_F(AppUnderXvfb, LoadsThePageAnswersCommandsDeliversEventsAndHidesOnClose) {
  const cw::Json report = self_test("shell-app", true);
  if (skipped) GTEST_SKIP() << "no virtual display could be started";
  ASSERT_TRUE(report.is_object());
  ASSERT_TRUE(report.contains("page")) << report.dump(2);
  const cw::Json& page = report["page"];

  // The embedded document, from the application's own origin.
  EXPECT_EQ(page["href"], "cw-app://app/index.html");
  EXPECT_EQ(page["title"], embedded_page_title());
  EXPECT_FALSE(page["text"].get<std::string>().empty());

  // Commands through the window's bridge.
  EXPECT_EQ(page["dmg"], cw::Json({{"ok", true}, {"value", false}}));
  EXPECT_EQ(page["unknown"], cw::Json({{"ok", false}, {"value", "unknown command no_such_command"}}));
  EXPECT_EQ(page["bad_args"]["value"],
            "invalid args `scan` for command `privacy_score`: command privacy_score missing required key scan");
  EXPECT_EQ(page["listen"], cw::Json({{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(page["task"]["ok"], true);
  EXPECT_TRUE(page["task"]["value"].is_number_unsigned());
  EXPECT_EQ(page["scan"]["ok"], true);
  EXPECT_TRUE(page["scan"]["value"].contains("tools"));

  // Its events, parsed by the page.
  const cw::Json& events = page["events"];
  ASSERT_GE(events.size(), 2u) << page.dump(2);
  EXPECT_EQ(events.front(), cw::Json({{"stage", "ai_history"}, {"status", "started"}, {"label", "AI conversation caches"}}));
  EXPECT_EQ(events.back(), cw::Json({{"stage", "ai_history"}, {"status", "done"}}));

  // The policy: the page's own scripts ran, nothing may be fetched (the
  // refused fetch is reported as a violation of connect-src, and nothing else is).
  EXPECT_EQ(page["connect"], "refused");
  ASSERT_FALSE(page["violations"].empty());
  for (const auto& v : page["violations"])
    EXPECT_EQ(v.get<std::string>().rfind("connect-src", 0), 0u) << "unexpected policy violation: " << v;

  // The window commands: no press to drag from yet; hiding works.
  EXPECT_EQ(page["drag"], cw::Json({{"ok", false}, {"value", "no pointer press to move the window from"}}));
  EXPECT_EQ(page["hide"], cw::Json({{"ok", true}, {"value", nullptr}}));

  // The window and its handlers.
  const cw::Json& window = report["window"];
  EXPECT_EQ(window["title"], "Clearwarden 2026");
  EXPECT_EQ(window["name"], "main");
  EXPECT_EQ(window["size"], cw::Json({1180, 880}));
  EXPECT_EQ(window["visible_after_tray_hide"], false);
  EXPECT_EQ(window["visible_after_show"], true);
  EXPECT_EQ(window["visible_after_close"], false);
  EXPECT_EQ(window["visible_after_run_new_scan"], true);
  EXPECT_GE(window["size_after_shrink"][0].get<int>(), 960);
  EXPECT_GE(window["size_after_shrink"][1].get<int>(), 720);
  EXPECT_EQ(report["status_item"], true);

  // Both pictures show the page, not an empty view: an unpainted view
  // inside the window's border and buttons leaves about 0.02 of the pixels
  // off the background colour, the page's first screen about 0.5.
  for (const char* shot : {"page.png", "window.png"}) {
    const auto share = share_off_background(artifacts / shot);
    ASSERT_TRUE(share.has_value()) << shot << " is not a readable picture";
    EXPECT_GE(*share, 0.10) << shot;
  }
}

TEST_F(AppUnderXvfb, RunsWithoutASessionBus) {
  const cw::Json report = self_test("shell-app-no-bus", false);
  if (skipped) GTEST_SKIP() << "no virtual display could be started";
  ASSERT_TRUE(report.is_object());
  EXPECT_EQ(report["page"]["href"], "cw-app://app/index.html");
  EXPECT_EQ(report["page"]["dmg"]["ok"], true);
  EXPECT_FALSE(report["page"]["events"].empty());
  EXPECT_EQ(report["window"]["visible_after_close"], false);
}

TEST(AppWithoutDisplay, ExplainsAndExits) {
  char tmpl[] = "/tmp/cw-app-test-nodisplay-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const RunResult r = run_program({CW_APP_PATH}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"HOME", tmpl}}, tmpl,
                    std::chrono::seconds(60));
  fs::remove_all(tmpl);
  EXPECT_FALSE(r.timed_out);
  EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 1) << r.status;
  EXPECT_NE(r.err.find("cannot open a display"), std::string::npos) << r.err;
}

}  // namespace
