// Self-install from a disk image: tells whether the running program lives on a
// mounted volume, and copies its application bundle into the Applications
// folder, relaunches the copy and ends this instance. The outside tools are
// started with an argument vector, never through a shell, and the running
// bundle is never removed.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace cw::installer {

// True when the running executable lies under "/Volumes/" on a Mac; on any
// other system (installed with `make install` or its package) always false,
// so the install prompt never shows there. Every failure answers false.
bool is_running_from_dmg();

// Copies the enclosing bundle to the Applications folder with "/usr/bin/ditto",
// starts the copy with "/usr/bin/open" and ends this instance 400 ms later.
// The folder is the active layout's; "/Applications" stands in only on a Mac.
// Fails with an error text (NO_APPLICATIONS_FOLDER when there is no folder).
Result<> install_to_applications();

inline constexpr std::string_view NO_APPLICATIONS_FOLDER = "no applications folder to install into on this system";

// How the application ends itself after a successful install. The host
// program sets it once at startup (the window shell quits its event loop, the
// loopback server stops); unset, the process exits with status 0. Called from
// the installer's own thread.
void set_exit_handler(std::function<void()> handler);

// ---------------------------------------------------------------------------
// The same operations with every outside dependency passed in (for tests).

// Where the running program is: its path, or the system's error message.
using ExeLocation = Result<std::filesystem::path>;

// The "/Volumes/" test on an executable path (raw bytes, must be UTF-8).
bool running_from_volume(const std::optional<std::filesystem::path>& exe);

struct InstallSetup {
  std::filesystem::path applications_dir;  // "/Applications"
  std::string ditto_tool;                  // "/usr/bin/ditto"
  std::string open_tool;                   // "/usr/bin/open"
  std::chrono::milliseconds exit_delay{400};
  std::function<void()> exit_app;          // called once, exit_delay after success
};

Result<> install_from(const ExeLocation& exe, const InstallSetup& setup);

// The enclosing ".app" folder of a path (the path itself first), if any.
std::optional<std::filesystem::path> enclosing_bundle(const std::filesystem::path& exe);

// How a child's wait status reads in an error text: "exit status: 1",
// "signal: 9 (SIGKILL)".
std::string describe_wait_status(int status);

}  // namespace cw::installer
