// The whole-file reader: regular files only, never past its ceiling or its
// deadline, and every failure named.
#include "base/file_read.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "fixtures/browser_fixtures.h"

namespace cw {
namespace {

using fixtures::FixtureHome;
using fixtures::write_file;

// 52,428,800 is 50 × 1024 × 1024 bytes, used as the ceiling for every limited read here; the
// sparse "huge" file is made 4096 bytes longer than it.
constexpr std::uint64_t CEILING = 52'428'800;

// ReadLimits is filled in aggregate order (link policy, byte ceiling, deadline), so each call
// below varies only the link policy and the deadline.
ReadLimits limits(Links links, std::chrono::steady_clock::time_point deadline) { return {links, CEILING, deadline}; }

TEST(FileRead, WholeFileReadsOnlyRegularFilesAndNeverPastTheCeiling) {
  FixtureHome home;
  const fs::path dir = home.home() / "reads";
  write_file(dir / "plain", "hello");
  // With no writer on the other end, a read that opened this FIFO would block, so the reader must
  // refuse it as not a regular file.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // /dev/zero never reaches end of file; following this link must end in refusal rather than an
  // endless read.
  fs::create_symlink("/dev/zero", dir / "zero");
  fs::create_symlink(dir / "plain", dir / "link");
  // A listening socket's file.
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const fs::path sock = dir / "sock";
  // sun_path is a fixed array and strcpy also copies the terminating NUL, so the path must be
  // strictly shorter than the array.
  ASSERT_LT(sock.native().size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, sock.c_str());
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  // bind creates the socket's file in the folder, and that file stays after the descriptor is
  // closed.
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(s);
  // Larger than the ceiling (sparse, so cheap).
  {
    const int fd = ::open((dir / "huge").c_str(), O_CREAT | O_WRONLY, 0600);
    // Extending with ftruncate allocates no data blocks, so the file has CEILING + 4096 bytes of
    // size without that much disk use.
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(CEILING) + 4096), 0);
    ::close(fd);
  }

  const auto far = std::chrono::steady_clock::now() + std::chrono::hours(1);
  const auto past = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  EXPECT_EQ(*read_whole_file(dir / "plain", limits(Links::Refuse, far)), "hello");
  EXPECT_EQ(*read_whole_file(dir / "link", limits(Links::Follow, far)), "hello");
  // Refuse rejects the link itself, even though its target is the same regular file that Follow
  // read above.
  EXPECT_FALSE(read_whole_file(dir / "link", limits(Links::Refuse, far)));
  EXPECT_FALSE(read_whole_file(dir / "fifo", limits(Links::Follow, far)));
  EXPECT_FALSE(read_whole_file(dir / "zero", limits(Links::Follow, far)));
  EXPECT_FALSE(read_whole_file(dir / "sock", limits(Links::Follow, far)));
  EXPECT_FALSE(read_whole_file(dir / "missing", limits(Links::Follow, far)));
  // A deadline that has already passed fails even a small regular file, so the deadline is checked
  // before any bytes count.
  EXPECT_FALSE(read_whole_file(dir / "plain", limits(Links::Follow, past)));
  const auto huge = read_whole_file(dir / "huge", limits(Links::Follow, far));
  ASSERT_TRUE(huge.ok);
  // A file larger than the ceiling is not an error: the read succeeds and stops at exactly CEILING
  // bytes.
  EXPECT_EQ(huge->size(), CEILING);

  // A file shorter than the head size comes back whole.
  EXPECT_EQ(*read_file_head(dir / "plain", 4096), "hello");
  EXPECT_FALSE(read_file_head(dir / "fifo", 4096));
  EXPECT_FALSE(read_file_head(dir / "zero", 4096));
}

TEST(FileRead, FailuresNameTheFileAndTheReason) {
  FixtureHome home;
  const fs::path dir = home.home() / "reads";
  write_file(dir / "plain", "hello");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // Failure text is "cannot read <path>: <reason>", and for a system error the reason is strerror
  // of its errno.
  EXPECT_EQ(read_whole_file(dir / "missing").error, "cannot read " + (dir / "missing").string() + ": " + std::strerror(ENOENT));
  EXPECT_EQ(read_whole_file(dir / "fifo").error, "cannot read " + (dir / "fifo").string() + ": not a regular file");
  // Default limits are used apart from the deadline, which is set one second in the past.
  ReadLimits late;
  late.deadline = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  EXPECT_EQ(read_whole_file(dir / "plain", late).error, "cannot read " + (dir / "plain").string() + ": the time limit passed");
  // Without limits: the whole file, links followed.
  EXPECT_EQ(*read_whole_file(dir / "plain"), "hello");
  std::string bytes = "old contents, longer";
  // The overload that fills a caller's string replaces its old, longer contents rather than
  // appending to them.
  ASSERT_TRUE(read_whole_file(dir / "plain", bytes));
  EXPECT_EQ(bytes, "hello");
  // By a folder's handle, never through a link.
  fs::create_symlink(dir / "plain", dir / "link");
  // read_whole_file_at resolves names relative to this directory descriptor.
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(*read_whole_file_at(fd, "plain"), "hello");
  EXPECT_FALSE(read_whole_file_at(fd, "link"));
  ::close(fd);
}

}  // namespace
}  // namespace cw
