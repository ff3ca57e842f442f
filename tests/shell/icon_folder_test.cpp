// The status item's icon folders: named after their process, removed with
// their files, and swept at start-up only when they are this user's real
// folders of a process that has ended.
#include "shell/icon_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace cw::shell {
namespace {

namespace fs = std::filesystem;

// A private folder removed at the end of the test.
struct ScratchDir {
  fs::path path;
  ScratchDir() {
    char tmpl[] = "/tmp/cw-icon-folder-test-XXXXXX";
    if (::mkdtemp(tmpl) != nullptr) path = tmpl;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

void write_file(const fs::path& p) { std::ofstream(p) << "png"; }

// A process id above the kernel's highest possible one (2^22): never a live
// process, so the test does not depend on when ids are reused.
constexpr pid_t kNeverAlive = (1 << 22) + 1;

TEST(IconFolder, NameRecordsTheProcess) {
  const struct {
    const char* name;
    std::optional<int> owner;
  } cases[] = {
      {"clearwarden-icon-4242-AbC123", 4242},
      {"clearwarden-icon-AbC123", std::nullopt},  // the older form records none
      {"clearwarden-icon--AbC123", std::nullopt},
      {"clearwarden-icon-0-AbC123", std::nullopt},
      {"clearwarden-icon-12x-AbC123", std::nullopt},
      {"clearwarden-icon-99999999999-AbC123", std::nullopt},
      {"cw_History_4242_1.sqlite", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(icon_folder_owner(c.name), c.owner) << c.name;
}

TEST(IconFolder, MadeOwnerOnlyUnderThisProcessAndRemovedWithItsFiles) {
  ScratchDir scratch;
  ASSERT_FALSE(scratch.path.empty());
  auto first = make_icon_folder(scratch.path);
  auto second = make_icon_folder(scratch.path);
  ASSERT_TRUE(first.ok) << first.error;
  ASSERT_TRUE(second.ok) << second.error;
  EXPECT_NE(first.value, second.value);
  EXPECT_EQ(icon_folder_owner(first.value.filename().string()), ::getpid());
  struct stat st{};
  ASSERT_EQ(::stat(first.value.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  write_file(first.value / "clearwarden-status.png");
  write_file(second.value / "clearwarden-status.png");

  remove_icon_folder(first.value);
  EXPECT_FALSE(fs::exists(first.value));
  EXPECT_TRUE(fs::exists(second.value));
  // What the signal clean-up does: every folder still live goes.
  remove_live_icon_folders();
  EXPECT_TRUE(fs::is_empty(scratch.path));
}

TEST(IconFolder, SweepRemovesOnlyThisUsersRealFoldersOfEndedProcesses) {
  ScratchDir scratch, outside;
  ASSERT_FALSE(scratch.path.empty());
  ASSERT_FALSE(outside.path.empty());
  const pid_t dead = kNeverAlive;
  const std::string d = std::to_string(dead), live = std::to_string(::getppid());
  write_file(outside.path / "keep.txt");
  fs::create_directories(outside.path / "target");
  write_file(outside.path / "target" / "keep.png");

  const struct {
    std::string name;
    std::function<void(const fs::path&)> make;
    bool swept;
  } cases[] = {
      {"clearwarden-icon-" + d + "-aaaaaa",
       [](const fs::path& p) {
         fs::create_directory(p);
         write_file(p / "clearwarden-status.png");
       },
       true},
      {"clearwarden-icon-" + d + "-bbbbbb",  // a link inside is removed, its target kept
       [&](const fs::path& p) {
         fs::create_directory(p);
         fs::create_symlink(outside.path / "keep.txt", p / "clearwarden-status.png");
       },
       true},
      {"clearwarden-icon-" + live + "-cccccc", [](const fs::path& p) { fs::create_directory(p); }, false},
      {"clearwarden-icon-" + std::to_string(::getpid()) + "-dddddd", [](const fs::path& p) { fs::create_directory(p); },
       false},
      {"clearwarden-icon-" + d + "-eeeeee",  // a link to a folder is never followed
       [&](const fs::path& p) { fs::create_directory_symlink(outside.path / "target", p); }, false},
      {"clearwarden-icon-" + d + "-ffffff", [](const fs::path& p) { write_file(p); }, false},
      {"clearwarden-icon-gggggg", [](const fs::path& p) { fs::create_directory(p); }, false},
      {"other-" + d + "-hhhhhh", [](const fs::path& p) { fs::create_directory(p); }, false},
  };
  for (const auto& c : cases) c.make(scratch.path / c.name);

  sweep_stale_icon_folders(scratch.path);

  for (const auto& c : cases)
    EXPECT_EQ(fs::symlink_status(scratch.path / c.name).type() == fs::file_type::not_found, c.swept) << c.name;
  EXPECT_TRUE(fs::exists(outside.path / "keep.txt"));
  EXPECT_TRUE(fs::exists(outside.path / "target" / "keep.png"));
}

}  // namespace
}  // namespace cw::shell
