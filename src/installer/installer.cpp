// Self-install from a disk image. Tools are started by absolute path with an
// argument vector (posix_spawn), never through a shell; the running bundle is
// never deleted, even when it already sits at the target path.
#include "installer/installer.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "base/json.h"
#include "base/platform.h"

extern char** environ;

namespace cw::installer {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDitto = "/usr/bin/ditto";
constexpr const char* kOpen = "/usr/bin/open";
constexpr std::string_view kVolumesPrefix = "/Volumes/";

std::mutex g_exit_mutex;
std::function<void()> g_exit_handler;

bool is_utf8(const std::string& s) { return is_valid_utf8(s); }

std::string error_message(int err) { return std::error_code(err, std::system_category()).message(); }

// Starts `argv[0]` (an absolute path) with the given arguments. The child
// inherits no descriptor beyond standard input, output and error. Returns the
// child's id, or the errno of the failed start.
struct Spawned {
  pid_t pid = -1;
  int error = 0;
};

Spawned spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  Spawned out;
  out.error = posix_spawn(&out.pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (out.error != 0) out.pid = -1;
  return out;
}

int wait_for(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

bool same_place(const fs::path& a, const fs::path& b) {
  if (a.lexically_normal() == b.lexically_normal()) return true;
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;
}

}  // namespace

std::string describe_wait_status(int status) {
  if (WIFEXITED(status)) return "exit status: " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    std::string out = "signal: " + std::to_string(sig);
    if (const char* name = sigabbrev_np(sig)) out += std::string(" (SIG") + name + ")";
    if (WCOREDUMP(status)) out += " (core dumped)";
    return out;
  }
  return "unrecognised wait status: " + std::to_string(status);
}

bool running_from_volume(const std::optional<fs::path>& exe) {
  if (!exe) return false;
  const std::string& s = exe->native();
  if (!is_utf8(s)) return false;
  return s.size() >= kVolumesPrefix.size() && s.compare(0, kVolumesPrefix.size(), kVolumesPrefix) == 0;
}

std::optional<fs::path> enclosing_bundle(const fs::path& exe) {
  for (fs::path p = exe; !p.empty(); p = p.parent_path()) {
    // "Name.app" counts; a bare ".app" has no extension.
    const fs::path ext = p.filename().extension();
    if (ext.native() == ".app" && is_utf8(ext.native())) return p;
    if (p == p.parent_path()) break;
  }
  return std::nullopt;
}

Result<> install_from(const ExeLocation& exe, const InstallSetup& setup) {
  if (!exe.ok) return failure(exe.error);
  auto bundle = enclosing_bundle(exe.value);
  if (!bundle) return failure("could not locate enclosing .app bundle");
  const fs::path name = bundle->filename();
  if (name.empty() || !is_utf8(name.native())) return failure("bundle has no name");
  const fs::path target = setup.applications_dir / name;

  // Removing the target would delete the very bundle that is running.
  if (same_place(*bundle, target)) return failure("the application already runs from " + target.string());

  // An older copy is replaced; a failure to remove it shows up in the copy.
  std::error_code ec;
  if (fs::exists(fs::symlink_status(target, ec))) fs::remove_all(target, ec);

  Spawned ditto = spawn({setup.ditto_tool, "--rsrc", bundle->string(), target.string()});
  if (ditto.pid < 0) return failure("failed to run ditto: " + error_message(ditto.error));
  const int status = wait_for(ditto.pid);
  if (status < 0) return failure("failed to run ditto: " + error_message(errno));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return failure("ditto exited with status " + describe_wait_status(status));

  Spawned open = spawn({setup.open_tool, "-n", target.string()});
  if (open.pid < 0) return failure("failed to relaunch from /Applications: " + error_message(open.error));
  // Not waited for here; reaped in the background so it leaves no zombie.
  std::thread([pid = open.pid] { wait_for(pid); }).detach();

  std::thread([delay = setup.exit_delay, exit_app = setup.exit_app] {
    std::this_thread::sleep_for(delay);
    if (exit_app) exit_app();
  }).detach();
  return {};
}

void set_exit_handler(std::function<void()> handler) {
  std::lock_guard lock(g_exit_mutex);
  g_exit_handler = std::move(handler);
}

bool is_running_from_dmg() {
  // Only a Mac mounts disk images under /Volumes; elsewhere the program is
  // installed by the system's package tools and there is nothing to offer.
  if (platform::native_layout().name != platform::MACOS_LAYOUT.name) return false;
  return running_from_volume(platform::exe_path());
}

Result<> install_to_applications() {
  // The Mac's applications folder is only a fallback on a Mac; elsewhere a
  // layout without this machine's applications folder has nowhere to install.
  auto applications = platform::location(platform::Loc::ApplicationsDir);
  if (!applications && &platform::native_layout() == &platform::MACOS_LAYOUT) applications = "/Applications";
  if (!applications) return failure(std::string(NO_APPLICATIONS_FOLDER));
  errno = 0;
  const auto path = platform::exe_path();
  const ExeLocation exe = path ? ExeLocation(*path) : failure(error_message(errno != 0 ? errno : ENOENT));

  InstallSetup setup;
  setup.applications_dir = *applications;
  setup.ditto_tool = kDitto;
  setup.open_tool = kOpen;
  setup.exit_app = [] {
    std::function<void()> handler;
    {
      std::lock_guard lock(g_exit_mutex);
      handler = g_exit_handler;
    }
    if (handler) handler();
    else std::exit(0);
  };
  return install_from(exe, setup);
}

}  // namespace cw::installer
