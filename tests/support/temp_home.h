// Test fixture: a throw-away home folder (HOME points at it) shaped like a Mac
// home (the macOS layout is selected) and a fixture system cache root, with
// small helpers to lay out files, links and times.
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/platform.h"

namespace cw::testing {

namespace fs = std::filesystem;

class TempHome : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (platform::temp_dir() / "cw-aih-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    home_ = root_ / "home";
    system_cache_root_ = root_ / "var-folders";
    fs::create_directories(home_);
    if (const char* old = std::getenv("HOME")) old_home_ = old;
    ::setenv("HOME", home_.c_str(), 1);
    platform::select_layout(&platform::MACOS_LAYOUT);
    platform::override_absolute_location(platform::Loc::SystemCacheRoot, system_cache_root_);
  }

  void TearDown() override {
    platform::override_absolute_location(platform::Loc::SystemCacheRoot, {});
    platform::select_layout(nullptr);
    if (old_home_) ::setenv("HOME", old_home_->c_str(), 1);
    else ::unsetenv("HOME");
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      if (it->is_directory(ec) && !it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
  }

  // Creates a file of `size` bytes (and its parent folders).
  static fs::path file(const fs::path& p, std::size_t size = 0) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << std::string(size, 'x');
    return p;
  }
  static fs::path folder(const fs::path& p) {
    fs::create_directories(p);
    return p;
  }
  static void link(const fs::path& target, const fs::path& at) {
    fs::create_directories(at.parent_path());
    fs::create_directory_symlink(target, at);
  }
  static void fifo(const fs::path& p) {
    fs::create_directories(p.parent_path());
    ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0) << std::strerror(errno);
  }
  // A listening-socket file; the descriptor is closed, the file stays.
  static void socket_file(const fs::path& p) {
    fs::create_directories(p.parent_path());
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(p.native().size(), sizeof addr.sun_path);
    std::strcpy(addr.sun_path, p.c_str());
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << std::strerror(errno);
    ::close(s);
  }
  // Sets the modification time of the entry itself (a link is not followed).
  static void mtime(const fs::path& p, long long seconds) {
    timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << p << ": " << std::strerror(errno);
  }

  fs::path root_;
  fs::path home_;
  fs::path system_cache_root_;
  std::optional<std::string> old_home_;
};

}  // namespace cw::testing
