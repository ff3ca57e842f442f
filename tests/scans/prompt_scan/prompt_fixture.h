// Test fixture for the prompt scan: a throw-away HOME and TMPDIR (from the
// shared browser fixtures), a fixture system cache root, and sample texts
// that pass the human-prompt judge and hit a catalog category.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "scans/prompt_scan/ai_prompt.h"
#include "base/platform.h"
#include "fixtures/browser_fixtures.h"

namespace cw::prompt_scan::testing {

namespace fs = std::filesystem;
using platform::Loc;

// Sensitive sentences a person might type (category in the comment).
inline const std::string LEGAL_PROMPT =
    "I need to find a divorce lawyer because my wife wants full custody of the kids";  // Legal trouble, 8
inline const std::string THERAPY_PROMPT =
    "What are the side effects of zoloft and is it safe to take with my other pills";  // Therapy, 9
inline const std::string DEBT_PROMPT =
    "how do I file for bankruptcy if my credit card debt is more than I can pay back";  // Debt, 8
// Reads like a prompt but touches nothing sensitive.
inline const std::string PLAIN_PROMPT =
    "Can you help me write a short poem about the sea and the wind for my class";

inline Deadline far_deadline() { return Clock::now() + std::chrono::hours(1); }
inline Deadline past_deadline() { return Clock::now() - std::chrono::seconds(1); }

// `text` framed by zero bytes, as it would sit inside a binary file.
inline std::string framed(std::string_view text) {
  std::string out(1, '\0');
  out += text;
  out += '\0';
  return out;
}

class PromptHome : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = std::make_unique<fixtures::FixtureHome>();
    system_cache_root_ = home_->root() / "var-folders";
    fs::create_directories(system_cache_root_);
    platform::override_absolute_location(Loc::SystemCacheRoot, system_cache_root_);
  }
  void TearDown() override {
    platform::override_absolute_location(Loc::SystemCacheRoot, {});
    home_.reset();
  }

  fs::path at(Loc loc) const { return *platform::location(loc); }
  const fs::path& home() const { return home_->home(); }

  static fs::path write(const fs::path& p, std::string_view bytes) {
    fixtures::write_file(p, bytes);
    return p;
  }
  static void set_mtime(const fs::path& p, long long seconds) {
    timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << p << ": " << std::strerror(errno);
  }
  static void make_fifo(const fs::path& p) {
    fs::create_directories(p.parent_path());
    ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0) << std::strerror(errno);
  }

  std::unique_ptr<fixtures::FixtureHome> home_;
  fs::path system_cache_root_;
};

}  // namespace cw::prompt_scan::testing
