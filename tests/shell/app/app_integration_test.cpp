// Starts the real clearwarden-app under a virtual X server on an empty home
// folder and reads the report of its self-test: the page came from the
// embedded assets, commands and a task command were answered, events
// arrived, the page's policy held, closing hid the window (with a tray on
// the bus) and "Run new scan" brought it back, and "Quit Clearwarden" ended
// the program with status 0.
// Snapshots of the page and the window are kept under test-artifacts/.
// Killed by a signal, it removes its icon folder and ends by that signal;
// at start-up it sweeps what killed runs left behind.
#include <cairo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "base/json.h"
#include "fixtures/program_runs.h"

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

// The environment with the given changes (an empty value removes the
// variable), as NAME=value strings.
std::vector<std::string> changed_environment(const std::map<std::string, std::string>& env_changes) {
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
  return env_strings;
}

// Starts argv in its own process group with the given environment changes
// and the stop signals at their default; output goes to files in `dir`.
// Returns the process id, or -1.
pid_t start_program(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env_changes,
                    const fs::path& dir) {
  std::vector<std::string> env_strings = changed_environment(env_changes);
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
  const cw::fixtures::SpawnDefaults defaults(/*own_group=*/true);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, args[0], &actions, defaults.get(), args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Runs argv as start_program does and waits for it within `timeout`.
RunResult run_program(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env_changes,
        const fs::path& dir, std::chrono::seconds timeout) {
  const std::string err_file = (dir / "stderr.txt").string();
  RunResult result;
  const pid_t pid = start_program(argv, env_changes, dir);
  if (pid < 0) {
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

  // What the window runs with here: the test's home folder, the macOS
  // layout, X11 only.
  std::map<std::string, std::string> window_env() const {
    return {{"HOME", home.string()},
            {"CLEARWARDEN_LAYOUT", "macos"},
            {"NO_AT_BRIDGE", "1"},
            {"GDK_BACKEND", "x11"},
            {"WAYLAND_DISPLAY", ""}};
  }

  // The arguments that start `program` on a virtual display.
  std::vector<std::string> on_virtual_display() const { return {xvfb_run, "-a", "-s", "-screen 0 1600x1200x24"}; }

  // True (and the test marked skipped) when the run's errors say no virtual
  // display could be started.
  bool display_failed(const std::string& err) {
    skipped = err.find("Xvfb failed to start") != std::string::npos ||
              err.find("cannot open a display") != std::string::npos;
    return skipped;
  }

  // Runs the program's self-test; skips when no virtual display can start.
  cw::Json self_test(const std::string& name, bool with_session_bus) {
    artifacts = fs::path(CW_ARTIFACT_DIR) / name;
    fs::remove_all(artifacts);
    fs::create_directories(artifacts);
    const fs::path report = artifacts / "report.json";
    std::vector<std::string> argv = on_virtual_display();
    std::map<std::string, std::string> env = window_env();
    env["CW_SELFTEST_REPORT"] = report.string();
    const std::string dbus_run_session = find_program("dbus-run-session");
    if (with_session_bus && !dbus_run_session.empty()) {
      // The session has a tray for the status item.
      argv.insert(argv.end(), {dbus_run_session, "--", CW_FAKE_TRAY_PATH});
      env["DBUS_SESSION_BUS_ADDRESS"] = "";
    } else {
      env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + (home / "no-such-bus").string();
    }
    argv.push_back(CW_APP_PATH);
    const RunResult r = run_program(argv, env, artifacts, std::chrono::seconds(420));
    if (!fs::exists(report)) {
      if (display_failed(r.err)) return {};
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
  EXPECT_EQ(report["tray"], true);
  // The macOS layout keeps its overlay title bar.
  EXPECT_EQ(window["header_bar"], false);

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
  // No tray to hide into: the page's Hide minimised the window instead of
  // leaving an invisible program.
  EXPECT_EQ(report["tray"], false);
  EXPECT_EQ(report["window"]["visible_after_tray_hide"], true);
}

// A process id above the kernel's highest possible one (2^22): never a live
// process, so the test does not depend on when ids are reused.
constexpr pid_t kNeverAlive = (1 << 22) + 1;

// The names in a folder.
std::set<std::string> entries_of(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Started with TMPDIR at a test folder that holds what a killed earlier run
// left (an icon folder and a store copy of an ended process) and an icon
// folder of a live process, the window sweeps the first two, makes its own
// icon folder and, killed by a stop signal, removes that folder and ends by
// the signal (the shell of xvfb-run reports 128 + its number).
TEST_F(AppUnderXvfb, EndsByAStopSignalLeavingNothingAndSweepsWhatKilledRunsLeft) {
  for (const int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    const fs::path tmp = home / ("tmp-" + std::to_string(sig));
    fs::create_directories(tmp);
    const pid_t dead = kNeverAlive;
    const std::string stale = "clearwarden-icon-" + std::to_string(dead) + "-AbC123";
    const std::string stale_copy = "cw_History_" + std::to_string(dead) + "_1.sqlite";
    const std::string kept = "clearwarden-icon-" + std::to_string(getpid()) + "-DeF456";
    fs::create_directory(tmp / stale);
    std::ofstream(tmp / stale / "clearwarden-status.png") << "png";
    std::ofstream(tmp / stale_copy) << "copy";
    fs::create_directory(tmp / kept);
    const std::set<std::string> before = entries_of(tmp);

    std::vector<std::string> argv = on_virtual_display();
    argv.insert(argv.end(), {"env", "TMPDIR=" + tmp.string(), CW_APP_PATH});
    std::map<std::string, std::string> env = window_env();
    env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + (home / "no-such-bus").string();

    // Watched before the start, so the icon folder's creation is not missed;
    // the run's own end is watched too, so a run that fails ends the wait.
    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, tmp.c_str(), IN_CREATE | IN_ONLYDIR), 0);
    const pid_t run = start_program(argv, env, home);
    ASSERT_GT(run, 0);
    // Called directly: this C library's header declares it without C linkage.
    const int run_fd = static_cast<int>(syscall(SYS_pidfd_open, run, 0));
    ASSERT_GE(run_fd, 0);
    // A bound for a broken run only, never reached by a working one.
    constexpr int kGenerousMs = 300'000;

    pid_t app = -1;
    bool run_ended = false;
    while (app < 0 && !run_ended) {
      pollfd fds[2] = {{watch, POLLIN, 0}, {run_fd, POLLIN, 0}};
      const int n = poll(fds, 2, kGenerousMs);
      if (n <= 0) break;
      alignas(inotify_event) char buf[4096];
      for (ssize_t got; (got = read(watch, buf, sizeof buf)) > 0;) {
        for (ssize_t off = 0; off < got;) {
          const auto* ev = reinterpret_cast<const inotify_event*>(buf + off);
          const std::string_view name = ev->len > 0 ? std::string_view(ev->name) : std::string_view();
          constexpr std::string_view prefix = "clearwarden-icon-";
          if (name.starts_with(prefix) && !before.contains(std::string(name))) {
            // clearwarden-icon-<pid>-XXXXXX
            const std::string rest(name.substr(prefix.size()));
            app = static_cast<pid_t>(std::stol(rest.substr(0, rest.find('-'))));
          }
          off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
        }
      }
      if (app < 0 && (fds[1].revents & POLLIN)) run_ended = true;
    }
    close(watch);

    int status = -1;
    if (app > 0) {
      EXPECT_EQ(kill(app, sig), 0);
      pollfd end = {run_fd, POLLIN, 0};
      EXPECT_EQ(poll(&end, 1, kGenerousMs), 1) << "the window did not end on the signal";
    }
    close(run_fd);
    kill(-run, SIGKILL);  // only a broken run has anything left
    waitpid(run, &status, 0);
    const std::string err = read_text(home / "stderr.txt");
    if (app < 0) {
      if (display_failed(err)) GTEST_SKIP() << "no virtual display could be started";
      FAIL() << "no icon folder appeared (status " << status << "):\n" << err;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + sig) << "status " << status << "\n" << err;
    EXPECT_EQ(entries_of(tmp), std::set<std::string>{kept});
  }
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
