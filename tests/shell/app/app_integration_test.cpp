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
  cw::Json self_test(const std::string& name, bool with_session_bus, const std::string& layout = "macos") {
    artifacts = fs::path(CW_ARTIFACT_DIR) / name;
    fs::remove_all(artifacts);
    fs::create_directories(artifacts);
    const fs::path report = artifacts / "report.json";
    std::vector<std::string> argv = on_virtual_display();
    std::map<std::string, std::string> env = window_env();
    env["CW_SELFTEST_REPORT"] = report.string();
    env["CLEARWARDEN_LAYOUT"] = layout;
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
  // The macOS layout keeps its overlay title bar, drawn by the page.
  EXPECT_EQ(window["header_bar"], false);
  EXPECT_EQ(page["frame"], "page");
  EXPECT_EQ(page["page_title_bar"], true);

  // Both pictures show the page, not an empty view: an unpainted view
  // inside the window's border and buttons leaves about 0.02 of the pixels
  // off the background colour, the page's first screen about 0.5.
  for (const char* shot : {"page.png", "window.png"}) {
    const auto share = share_off_background(artifacts / shot);
    ASSERT_TRUE(share.has_value()) << shot << " is not a readable picture";
    EXPECT_GE(*share, 0.10) << shot;
  }
}

// On the Linux layout the desktop frames the window: a GTK header bar with
// the system's controls, and no title bar (nor traffic lights) in the page.
TEST_F(AppUnderXvfb, TheLinuxWindowHasTheDesktopsTitleBarAndThePageDrawsNone) {
  const cw::Json report = self_test("shell-app-linux", true, "linux");
  if (skipped) GTEST_SKIP() << "no virtual display could be started";
  ASSERT_TRUE(report.is_object());
  EXPECT_EQ(report["window"]["header_bar"], true);
  EXPECT_EQ(report["window"]["hide_button"], true) << "the tray is there: Hide is offered";
  EXPECT_EQ(report["page"]["frame"], "native");
  EXPECT_EQ(report["page"]["page_title_bar"], false);
  EXPECT_EQ(report["window"]["visible_after_close"], false);
  EXPECT_EQ(report["window"]["visible_after_run_new_scan"], true);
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

// ---------------------------------------------------------------------------
// A desktop session: a virtual display with a window manager (openbox) and a
// session bus, with or without a tray. The test re-runs itself inside it
// (CW_IN_SESSION set) and drives the real program from outside, as a user
// would: keys through the X server, a second start, `--scan`. Every wait is
// for an event (a trace line, a window state, a process end) under a bound
// that only a broken run reaches.

constexpr auto kEventBound = std::chrono::seconds(120);

struct Session {
  fs::path dir;    // scratch: outputs of the tools
  fs::path home;   // the program's home folder
  fs::path trace;  // CW_SHELL_TRACE
  int runs = 0;

  std::map<std::string, std::string> app_env() const {
    return {{"HOME", home.string()},          {"CLEARWARDEN_LAYOUT", "linux"}, {"CW_SHELL_TRACE", trace.string()},
            {"NO_AT_BRIDGE", "1"},            {"GDK_BACKEND", "x11"},          {"WAYLAND_DISPLAY", ""},
            {"XDG_CONFIG_HOME", ""},          {"CW_SELFTEST_REPORT", ""}};
  }

  // Runs a tool (found on PATH) to its end; its standard output.
  std::string output_of(std::vector<std::string> argv) {
    const fs::path out = dir / "tool";
    fs::create_directories(out);
    argv[0] = find_program(argv[0]);
    if (argv[0].empty()) return {};
    (void)run_program(argv, {}, out, std::chrono::seconds(60));
    return read_text(out / "stdout.txt");
  }

  std::string trace_text() const { return read_text(trace); }
};

// Waits until `ready()` holds, asking every 50 ms, at most kEventBound.
template <typename Fn>
bool wait_for(Fn ready) {
  const auto deadline = std::chrono::steady_clock::now() + kEventBound;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

bool has_line(const std::string& text, const std::string& line) {
  std::stringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l == line) return true;
  return false;
}

// Waits for a process to end; its wait status, or nothing at the bound.
std::optional<int> wait_exit(pid_t pid, std::chrono::seconds bound = kEventBound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return status;
}

// CPU time (user + system, in clock ticks) of a process and all its
// descendants (the web view's processes).
long long cpu_ticks_of_tree(pid_t root) {
  std::map<pid_t, pid_t> parent;
  std::map<pid_t, long long> ticks;
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
    const std::string stat = read_text(e.path() / "stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::stringstream fields(stat.substr(close + 2));
    std::vector<std::string> f;
    for (std::string x; fields >> x;) f.push_back(x);
    if (f.size() < 13) continue;
    const pid_t pid = std::stoi(name);
    parent[pid] = std::stoi(f[1]);
    ticks[pid] = std::stoll(f[11]) + std::stoll(f[12]);
  }
  long long total = 0;
  for (const auto& [pid, t] : ticks) {
    for (pid_t p = pid; p > 1; p = parent.count(p) ? parent[p] : 0)
      if (p == root) {
        total += t;
        break;
      }
  }
  return total;
}

// The map state of an X window as xwininfo tells it ("IsViewable", ...).
std::string map_state(Session& s, const std::string& id) {
  const std::string info = s.output_of({"xwininfo", "-id", id});
  const auto at = info.find("Map State: ");
  return at == std::string::npos ? "" : info.substr(at + 11, info.find('\n', at) - at - 11);
}

class DesktopSession : public ::testing::Test {
 protected:
  // Outside the session: runs this test again inside one and checks that it
  // passed. Inside: true, and the session's window manager is up.
  bool inside(bool with_tray) {
    if (std::getenv("CW_IN_SESSION") != nullptr) return start_window_manager();
    for (const char* tool : {"xvfb-run", "dbus-run-session", "openbox", "xdotool", "xprop", "xwininfo"})
      if (find_program(tool).empty()) {
        skip_reason = std::string(tool) + " is not installed (scripts/setup installs it)";
        return false;
      }
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    char tmpl[] = "/tmp/cw-session-XXXXXX";
    EXPECT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    std::vector<std::string> argv = {find_program("xvfb-run"), "-a", "-s", "-screen 0 1600x1200x24",
                                     find_program("dbus-run-session"), "--"};
    if (with_tray) argv.push_back(CW_FAKE_TRAY_PATH);
    argv.push_back("/proc/self/exe");
    argv[argv.size() - 1] = fs::read_symlink("/proc/self/exe").string();
    argv.push_back(std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name());
    const RunResult r = run_program(argv, {{"CW_IN_SESSION", dir.string()}, {"DBUS_SESSION_BUS_ADDRESS", ""}}, dir,
                                    std::chrono::seconds(600));
    std::string out = read_text(dir / "stdout.txt");
    std::erase(out, '\0');
    if (r.err.find("Xvfb failed to start") != std::string::npos) {
      skip_reason = "no virtual display could be started";
    } else {
      EXPECT_FALSE(r.timed_out);
      EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << out << "\n" << r.err;
      EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out << "\n" << r.err;
      // The figures the run measured.
      std::stringstream lines(out);
      for (std::string l; std::getline(lines, l);)
        if (l.rfind("measured:", 0) == 0) std::cout << l << "\n";
    }
    fs::remove_all(dir);
    return false;
  }

  bool start_window_manager() {
    s.dir = std::getenv("CW_IN_SESSION");
    s.home = s.dir / "home";
    s.trace = s.dir / "trace.txt";
    fs::create_directories(s.home);
    fs::create_directories(s.dir / "wm");
    wm = start_program({find_program("openbox"), "--sm-disable"}, {}, s.dir / "wm");
    EXPECT_GT(wm, 0);
    const bool up = wait_for([&] { return s.output_of({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") != std::string::npos; });
    EXPECT_TRUE(up) << "the window manager did not start";
    return up;
  }

  void TearDown() override {
    if (app > 0) {
      kill(app, SIGKILL);
      waitpid(app, nullptr, 0);
    }
    if (wm > 0) {
      kill(wm, SIGTERM);
      waitpid(wm, nullptr, 0);
    }
  }

  // Starts the program; waits until its page listens for "run-scan" and its
  // window is on the screen; the window's X id.
  std::string start_app(const std::vector<std::string>& args = {}) {
    std::vector<std::string> argv = {CW_APP_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    const fs::path out = s.dir / ("app-" + std::to_string(++s.runs));
    fs::create_directories(out);
    app = start_program(argv, s.app_env(), out);
    EXPECT_GT(app, 0);
    EXPECT_TRUE(wait_for([&] { return has_line(s.trace_text(), "call plugin:event|listen run-scan"); }))
        << s.trace_text() << read_text(out / "stderr.txt");
    std::string id;
    EXPECT_TRUE(wait_for([&] {
      std::stringstream ids(s.output_of({"xdotool", "search", "--onlyvisible", "--class", "Clearwarden"}));
      ids >> id;
      return !id.empty();
    }));
    return id;
  }

  // Keys typed into the window (through the X server, as a keyboard would).
  void keys(const std::string& id, const std::string& combo) {
    s.output_of({"xdotool", "windowactivate", "--sync", id});
    s.output_of({"xdotool", "key", "--clearmodifiers", combo});
  }

  Session s;
  pid_t wm = -1;
  pid_t app = -1;
  std::string skip_reason;
};

// The launcher entry's StartupWMClass.
std::string desktop_wm_class() {
  std::stringstream in(read_text(CW_DESKTOP_FILE));
  for (std::string l; std::getline(in, l);)
    if (l.rfind("StartupWMClass=", 0) == 0) return l.substr(15);
  return {};
}

// With a tray: the window carries the class the launcher entry names and an
// icon; a second start brings the hidden window back and ends at once;
// `--scan` starts a scan in the running window; once its results are up the
// idle window costs next to nothing; About opens its dialog; Ctrl+Q quits,
// and the window's size is remembered (and nothing of the scan).
TEST_F(DesktopSession, OneInstanceScansOnRequestRestsWhenIdleAndQuitsOnCtrlQ) {
  if (!inside(/*with_tray=*/true)) {
    if (!skip_reason.empty()) GTEST_SKIP() << skip_reason;
    return;
  }
  const std::string id = start_app();
  ASSERT_FALSE(id.empty());
  const std::string props = s.output_of({"xprop", "-id", id, "WM_CLASS", "_NET_WM_ICON", "_MOTIF_WM_HINTS"});
  EXPECT_NE(props.find("\"clearwarden-app\", \"" + desktop_wm_class() + "\""), std::string::npos) << props;
  EXPECT_NE(props.find("_NET_WM_ICON(CARDINAL)"), std::string::npos) << props.substr(0, 300);

  // Hidden to the tray with Ctrl+H, then brought back by a second start.
  keys(id, "ctrl+h");
  EXPECT_TRUE(wait_for([&] { return map_state(s, id) == "IsUnMapped"; })) << map_state(s, id);
  const auto second_start = std::chrono::steady_clock::now();
  const pid_t second = start_program({CW_APP_PATH}, s.app_env(), s.dir);
  const auto second_status = wait_exit(second);
  const double second_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - second_start).count();
  ASSERT_TRUE(second_status.has_value()) << "the second start did not end";
  EXPECT_TRUE(WIFEXITED(*second_status) && WEXITSTATUS(*second_status) == 0) << *second_status;
  std::cout << "measured: second start ended after " << second_ms << " ms\n";
  EXPECT_TRUE(wait_for([&] { return map_state(s, id) == "IsViewable"; })) << map_state(s, id);
  EXPECT_TRUE(has_line(s.trace_text(), "activated"));

  // `--scan` from outside: the running window scans to its results.
  fs::create_directories(s.dir / "scan");
  const pid_t scan = start_program({CW_APP_PATH, "--scan"}, s.app_env(), s.dir / "scan");
  const auto scan_status = wait_exit(scan);
  ASSERT_TRUE(scan_status.has_value());
  EXPECT_TRUE(WIFEXITED(*scan_status) && WEXITSTATUS(*scan_status) == 0);
  EXPECT_TRUE(wait_for([&] { return has_line(s.trace_text(), "call privacy_score"); })) << s.trace_text();
  EXPECT_TRUE(has_line(s.trace_text(), "run-scan delivered"));

  // Idle: the CPU time of the program and its web processes over 10 s
  // windows, until one shows the resting window (the results' own
  // animations take their few seconds first). A generous bound: the goal,
  // 2 % of one core, is a measured figure in the notes.
  const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  double best = 1e9;
  for (int window = 0; window < 4 && best > 0.10; ++window) {
    const long long before = cpu_ticks_of_tree(app);
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(10));  // the measuring window itself
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double share = static_cast<double>(cpu_ticks_of_tree(app) - before) / tick / secs;
    std::cout << "measured: idle window " << window << ": " << share * 100 << " % of one core\n";
    best = std::min(best, share);
  }
  EXPECT_LE(best, 0.10) << "the idle window keeps the processor busy";

  // About, from the menu's action: a dialog of the program's own.
  s.output_of({"gdbus", "call", "--session", "--dest", "com.kestrelon.clearwarden", "--object-path",
               "/com/kestrelon/clearwarden", "--method", "org.gtk.Actions.Activate", "about", "[]", "{}"});
  EXPECT_TRUE(wait_for([&] { return has_line(s.trace_text(), "about"); })) << s.trace_text();
  std::string about;
  EXPECT_TRUE(wait_for([&] {
    std::stringstream(s.output_of({"xdotool", "search", "--onlyvisible", "--name", "^About Clearwarden$"})) >> about;
    return !about.empty();
  }));
  // Escape closes it.
  if (!about.empty()) {
    keys(about, "Escape");
    EXPECT_TRUE(wait_for([&] { return map_state(s, about) != "IsViewable"; }));
  }

  keys(id, "ctrl+q");
  const auto status = wait_exit(app);
  ASSERT_TRUE(status.has_value()) << "Ctrl+Q did not end the program";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  app = -1;
  const std::string state = read_text(s.home / ".config" / "clearwarden" / "window.ini");
  EXPECT_NE(state.find("width="), std::string::npos) << state;
  for (const char* key : {"score", "http", "history", "prompt"}) EXPECT_EQ(state.find(key), std::string::npos) << state;
}

// Without a tray: the first close says that closing quits, and quits; the
// next start comes back at the size and place it was left and its close
// quits at once.
TEST_F(DesktopSession, WithoutATrayClosingQuitsAfterSayingSoOnce) {
  if (!inside(/*with_tray=*/false)) {
    if (!skip_reason.empty()) GTEST_SKIP() << skip_reason;
    return;
  }
  std::string id = start_app();
  ASSERT_FALSE(id.empty());
  keys(id, "ctrl+w");
  ASSERT_TRUE(wait_for([&] { return has_line(s.trace_text(), "no-tray-notice"); })) << s.trace_text();
  // The notice's default answer is Quit.
  std::string dialog;
  EXPECT_TRUE(wait_for([&] {
    std::stringstream ids(s.output_of({"xdotool", "search", "--onlyvisible", "--class", "Clearwarden"}));
    std::string w;
    while (ids >> w)
      if (w != id) dialog = w;
    return !dialog.empty();
  }));
  keys(dialog.empty() ? id : dialog, "Return");
  auto status = wait_exit(app);
  ASSERT_TRUE(status.has_value()) << "the notice's Quit did not end the program";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  app = -1;
  EXPECT_NE(read_text(s.home / ".config" / "clearwarden" / "window.ini").find("no-tray-notice-given=true"),
            std::string::npos);

  // The next start comes back where the state file says, and keeps it.
  const fs::path state = s.home / ".config" / "clearwarden" / "window.ini";
  std::ofstream(state) << "[window]\nwidth=1000\nheight=800\nx=50\ny=60\nno-tray-notice-given=true\n";
  fs::remove(s.trace);
  id = start_app();
  const std::string geometry = s.output_of({"xwininfo", "-id", id});
  EXPECT_NE(geometry.find("Absolute upper-left X:  50\n"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Absolute upper-left Y:  60\n"), std::string::npos) << geometry;
  keys(id, "ctrl+w");
  status = wait_exit(app);
  ASSERT_TRUE(status.has_value()) << "the second close did not end the program";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  app = -1;
  EXPECT_FALSE(has_line(s.trace_text(), "no-tray-notice"));
  const std::string kept = read_text(state);
  for (const char* line : {"width=1000\n", "height=800\n", "x=50\n", "y=60\n"})
    EXPECT_NE(kept.find(line), std::string::npos) << kept;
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
