// Self-install: the "/Volumes/" test, the bundle walk, and the install with
// fake ditto and open tools (shell scripts in a temporary folder).
#include "installer/installer.h"
#include "base/platform.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace cw::installer;

namespace {

// The error text of a failed call, nothing on success.
std::optional<std::string> error_of(const cw::Result<>& r) {
  if (r.ok) return std::nullopt;
  return r.error;
}

struct VolumeCase {
  std::optional<std::string> exe;
  bool expected;
};

TEST(RunningFromVolume, AnswersByPathPrefix) {
  const VolumeCase cases[] = {
      {"/Volumes/Clearwarden/Clearwarden.app/Contents/MacOS/clearwarden-app", true},
      {"/Applications/Clearwarden.app/Contents/MacOS/clearwarden-app", false},
      {"/Volumes", false},
      {"/Volumes/", true},
      {"/volumes/Clearwarden/x", false},
      {"/Volumes/\xff\xfe/x", false},  // not UTF-8
      {std::nullopt, false},
  };
  for (const auto& c : cases) {
    std::optional<fs::path> p;
    if (c.exe) p = fs::path(*c.exe);
    EXPECT_EQ(running_from_volume(p), c.expected) << (c.exe ? *c.exe : "(none)");
  }
}

TEST(EnclosingBundle, WalksFromThePathItselfTowardsTheRoot) {
  EXPECT_EQ(enclosing_bundle("/Volumes/CW/Clearwarden.app/Contents/MacOS/app"), fs::path("/Volumes/CW/Clearwarden.app"));
  EXPECT_EQ(enclosing_bundle("/x/Outer.app/Inner.app/Contents/MacOS/app"), fs::path("/x/Outer.app/Inner.app"));
  EXPECT_EQ(enclosing_bundle("/x/Tool.app"), fs::path("/x/Tool.app"));
  EXPECT_EQ(enclosing_bundle("/x/.app/Contents/MacOS/app"), std::nullopt);
  EXPECT_EQ(enclosing_bundle("/x/Clearwarden.APP/Contents/MacOS/app"), std::nullopt);
  EXPECT_EQ(enclosing_bundle("/usr/local/bin/clearwarden"), std::nullopt);
}

TEST(DescribeWaitStatus, ReadsLikeTheSystemDescription) {
  EXPECT_EQ(describe_wait_status(1 << 8), "exit status: 1");
  EXPECT_EQ(describe_wait_status(SIGKILL), "signal: 9 (SIGKILL)");
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_script(const fs::path& p, const std::string& body) {
  std::ofstream(p) << "#!/bin/sh\n" << body;
  fs::permissions(p, fs::perms::owner_all);
}

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/cw-installer-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    volume = root / "Volumes" / "Clearwarden";
    bundle = volume / "Clearwarden.app";
    fs::create_directories(bundle / "Contents" / "MacOS");
    std::ofstream(bundle / "Contents" / "MacOS" / "clearwarden-app") << "new build";
    apps = root / "Applications";
    fs::create_directories(apps);
    tools = root / "tools";
    fs::create_directories(tools);
    // The copy tool logs its arguments and copies like `ditto --rsrc SRC DST`.
    write_script(tools / "ditto", "printf '%s\\n' \"$*\" > \"" + (root / "ditto.args").string() +
                                      "\"\ncp -R \"$2\" \"$3\"\n");
    write_script(tools / "open", "printf '%s\\n' \"$*\" > \"" + (root / "open.args").string() + "\"\n");
    setup.applications_dir = apps;
    setup.ditto_tool = (tools / "ditto").string();
    setup.open_tool = (tools / "open").string();
    setup.exit_delay = std::chrono::milliseconds(150);
    // The exit comes on the installer's own thread, which may outlive the
    // test: it counts into a counter of its own.
    setup.exit_app = [count = exits] { ++*count; };
    exe = bundle / "Contents" / "MacOS" / "clearwarden-app";
  }
  void TearDown() override { fs::remove_all(root); }

  // Waits until `done` holds, within a bound only a stuck installer reaches.
  template <typename Pred>
  static bool eventually(Pred done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  bool wait_for_exit() { return eventually([this] { return *exits != 0; }) && *exits == 1; }

  fs::path root, volume, bundle, apps, tools;
  InstallSetup setup;
  ExeLocation exe;
  std::shared_ptr<std::atomic<int>> exits = std::make_shared<std::atomic<int>>(0);
};

TEST_F(InstallTest, CopiesRelaunchesAndEndsAfterAnswering) {
  // An older copy is replaced, not merged into.
  fs::create_directories(apps / "Clearwarden.app" / "Contents");
  std::ofstream(apps / "Clearwarden.app" / "Contents" / "stale") << "old";

  EXPECT_EQ(error_of(install_from(exe, setup)), std::nullopt);
  EXPECT_EQ(*exits, 0) << "the answer must come before the application ends";

  const fs::path target = apps / "Clearwarden.app";
  EXPECT_EQ(read_file(root / "ditto.args"), "--rsrc " + bundle.string() + " " + target.string() + "\n");
  EXPECT_EQ(read_file(target / "Contents" / "MacOS" / "clearwarden-app"), "new build");
  EXPECT_FALSE(fs::exists(target / "Contents" / "stale"));
  ASSERT_TRUE(wait_for_exit());
  // The relaunch runs on its own; its line is whole once it ends in a newline.
  EXPECT_TRUE(eventually([&] { return read_file(root / "open.args").ends_with("\n"); }));
  EXPECT_EQ(read_file(root / "open.args"), "-n " + target.string() + "\n");
  EXPECT_TRUE(fs::exists(bundle)) << "the disk image is left as it was";
}

TEST_F(InstallTest, FailuresReportTheirTextAndDoNotExit) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string expected;
  };
  const Case cases[] = {
      {"no executable path", [this] { exe = cw::failure("No such file or directory"); },
       "No such file or directory"},
      {"no enclosing bundle", [this] { exe = root / "bin" / "clearwarden"; },
       "could not locate enclosing .app bundle"},
      {"ditto missing", [this] { setup.ditto_tool = (tools / "missing-ditto").string(); },
       "failed to run ditto: No such file or directory"},
      {"ditto fails", [this] { write_script(tools / "ditto", "exit 3\n"); },
       "ditto exited with status exit status: 3"},
      {"ditto killed", [this] { write_script(tools / "ditto", "kill -9 $$\n"); },
       "ditto exited with status signal: 9 (SIGKILL)"},
      {"open missing", [this] { setup.open_tool = (tools / "missing-open").string(); },
       "failed to relaunch from /Applications: No such file or directory"},
  };
  for (const auto& c : cases) {
    fs::remove_all(root);
    SetUp();
    c.arrange();
    EXPECT_EQ(error_of(install_from(exe, setup)), std::optional<std::string>(c.expected)) << c.what;
    std::this_thread::sleep_for(setup.exit_delay + std::chrono::milliseconds(50));
    EXPECT_EQ(*exits, 0) << c.what;
  }
}

TEST_F(InstallTest, NoBundleChangesNothing) {
  fs::create_directories(apps / "Clearwarden.app");
  exe = root / "bin" / "clearwarden";
  EXPECT_EQ(error_of(install_from(exe, setup)), std::optional<std::string>("could not locate enclosing .app bundle"));
  EXPECT_TRUE(fs::exists(apps / "Clearwarden.app"));
  EXPECT_FALSE(fs::exists(root / "ditto.args"));
}

TEST_F(InstallTest, RefusesToReplaceTheRunningBundle) {
  // Already installed: the bundle is the target itself, directly or through a
  // link to the Applications folder.
  const fs::path installed = apps / "Clearwarden.app";
  fs::rename(bundle, installed);
  exe = installed / "Contents" / "MacOS" / "clearwarden-app";
  auto err = error_of(install_from(exe, setup));
  ASSERT_TRUE(err.has_value());
  EXPECT_EQ(*err, "the application already runs from " + installed.string());

  fs::create_directories(root / "linked");
  fs::create_directory_symlink(apps, root / "linked" / "Applications");
  exe = root / "linked" / "Applications" / "Clearwarden.app" / "Contents" / "MacOS" / "clearwarden-app";
  EXPECT_TRUE(error_of(install_from(exe, setup)).has_value());

  EXPECT_EQ(read_file(installed / "Contents" / "MacOS" / "clearwarden-app"), "new build");
  EXPECT_FALSE(fs::exists(root / "ditto.args"));
  std::this_thread::sleep_for(setup.exit_delay + std::chrono::milliseconds(50));
  EXPECT_EQ(*exits, 0);
}

}  // namespace

namespace cw::installer {
namespace {

// On Linux the Mac's /Applications is never a stand-in: a layout that names
// no applications folder of this machine (the Mac layout here, or another
// home) refuses before anything is copied or started.
TEST(InstallToApplications, NoMacFallbackOffTheMac) {
  ASSERT_EQ(&platform::native_layout(), &platform::LINUX_LAYOUT);
  platform::select_layout(&platform::MACOS_LAYOUT);
  const Result<> r = install_to_applications();
  platform::select_layout(nullptr);
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.error, NO_APPLICATIONS_FOLDER);
}

}  // namespace
}  // namespace cw::installer
