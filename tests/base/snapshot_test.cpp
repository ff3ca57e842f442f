// Snapshots of foreign databases: naming, owner-only exclusive creation,
// clean-up on every path.
#include "base/snapshot.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <latch>
#include <thread>

namespace cw {
namespace {

class SnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("cw_snap_test_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    tmp_ = root_ / "tmp";
    fs::create_directories(tmp_);
    if (const char* t = std::getenv("TMPDIR")) old_tmp_ = t;
    setenv("TMPDIR", tmp_.c_str(), 1);
  }
  void TearDown() override {
    if (old_tmp_) setenv("TMPDIR", old_tmp_->c_str(), 1);
    else unsetenv("TMPDIR");
    fs::remove_all(root_);
  }

  fs::path make_db(const std::string& name, bool wal = false) {
    fs::path p = root_ / name;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    if (wal) sqlite3_exec(db, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE urls(id INTEGER PRIMARY KEY, url TEXT); INSERT INTO urls(url) VALUES('a'),('b');",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return p;
  }

  std::vector<std::string> temp_entries() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(tmp_)) out.push_back(e.path().filename().string());
    return out;
  }

  fs::path root_, tmp_;
  std::optional<std::string> old_tmp_;
};

TEST_F(SnapshotTest, NamesCarryPrefixSourceNamePidAndSerial) {
  const std::string pid = std::to_string(::getpid());
  EXPECT_EQ(snapshot_path("/x/History", "cw_", "cw-db", 0), tmp_ / ("cw_History_" + pid + "_0.sqlite"));
  EXPECT_EQ(snapshot_path("/x/Login Data", "cw_", "cw-db", 7), tmp_ / ("cw_Login Data_" + pid + "_7.sqlite"));
  EXPECT_EQ(snapshot_path("/x/places.sqlite", "cw_classify_", "h", 12),
            tmp_ / ("cw_classify_places.sqlite_" + pid + "_12.sqlite"));
  EXPECT_EQ(snapshot_path("/", "cw_", "cw-db", 3), tmp_ / ("cw_cw-db_" + pid + "_3.sqlite"));
  EXPECT_EQ(snapshot_path("/x/bad\xff", "cw_classify_", "h", 4), tmp_ / ("cw_classify_h_" + pid + "_4.sqlite"));
}

// Two readers of one store at the same time each get a whole copy of their
// own: neither removes or replaces the other's (repeated so that the calls
// really overlap on a loaded machine).
TEST_F(SnapshotTest, ConcurrentSnapshotsOfOneStoreNeverDisturbEachOther) {
  const fs::path src = make_db("History");
  for (int round = 0; round < 200; ++round) {
    std::latch start(2);
    std::int64_t counts[2] = {-1, -1};
    std::string errors[2];
    auto reader = [&](int i) {
      start.arrive_and_wait();
      Snapshot snap(src);
      if (!snap.ok()) {
        errors[i] = snap.error();
        return;
      }
      Statement s(snap.db(), "SELECT COUNT(*) FROM urls");
      counts[i] = s.step() ? s.int64(0).value_or(-1) : -1;
    };
    std::thread a(reader, 0), b(reader, 1);
    a.join();
    b.join();
    ASSERT_EQ(counts[0], 2) << "round " << round << ": " << errors[0];
    ASSERT_EQ(counts[1], 2) << "round " << round << ": " << errors[1];
  }
  EXPECT_TRUE(temp_entries().empty());
}

TEST_F(SnapshotTest, ReadsACopyOwnerOnlyAndLeavesNothingBehind) {
  const fs::path src = make_db("History", /*wal=*/true);
  const auto before = fs::last_write_time(src);
  {
    Snapshot snap(src);
    ASSERT_TRUE(snap.ok()) << snap.error();
    struct stat st{};
    ASSERT_EQ(::stat(snap.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    Statement s(snap.db(), "SELECT COUNT(*) FROM urls");
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.int64(0), 2);
    Statement bad(snap.db(), "SELECT nope FROM missing_table");
    EXPECT_FALSE(bad.ok());
    EXPECT_FALSE(bad.step());
  }
  EXPECT_TRUE(temp_entries().empty()) << "left: " << temp_entries().front();
  EXPECT_EQ(fs::last_write_time(src), before);
}

TEST_F(SnapshotTest, FailuresLeaveNoSnapshot) {
  // Missing source: the copy fails.
  {
    Snapshot snap(root_ / "Missing");
    EXPECT_FALSE(snap.ok());
    EXPECT_EQ(snap.failure(), Snapshot::Failure::Snapshot);
  }
  // Not a database: opening succeeds lazily, reading fails; nothing stays.
  {
    std::ofstream(root_ / "Cookies") << "this is not an SQLite file at all, just garbage bytes";
    Snapshot snap(root_ / "Cookies");
    if (snap.ok()) {
      Statement s(snap.db(), "SELECT COUNT(*) FROM cookies");
      EXPECT_FALSE(s.ok());
    }
  }
  // A FIFO is never opened for copying (it would block).
  ASSERT_EQ(::mkfifo((root_ / "Web Data").c_str(), 0600), 0);
  {
    Snapshot snap(root_ / "Web Data");
    EXPECT_FALSE(snap.ok());
  }
  EXPECT_TRUE(temp_entries().empty());
}

// The serial number the next snapshot of `src` will carry, read from the
// name of a copy made now.
std::uint64_t next_serial_after_probe(const fs::path& src) {
  auto probe = snapshot_db(src);
  EXPECT_TRUE(probe.ok) << probe.error;
  remove_snapshot(probe.value);
  const std::string stem = probe.value.stem().string();
  return std::stoull(stem.substr(stem.rfind('_') + 1)) + 1;
}

TEST_F(SnapshotTest, PlantedLinkOrStaleFileIsReplacedNeverFollowed) {
  const fs::path src = make_db("History");
  const fs::path victim = root_ / "victim.txt";
  std::ofstream(victim) << "keep me";
  fs::create_symlink(victim, snapshot_path(src, "cw_", "cw-db", next_serial_after_probe(src)));
  {
    auto copied = snapshot_db(src);
    ASSERT_TRUE(copied.ok) << copied.error;
    EXPECT_FALSE(fs::is_symlink(copied.value));
    remove_snapshot(copied.value);
  }
  std::ifstream in(victim);
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(content, "keep me");
  // A stale copy from a crashed run is overwritten.
  std::ofstream(snapshot_path(src, "cw_", "cw-db", next_serial_after_probe(src))) << "stale";
  {
    Snapshot snap(src);
    ASSERT_TRUE(snap.ok());
    Statement s(snap.db(), "SELECT COUNT(*) FROM urls");
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.int64(0), 2);
  }
  EXPECT_TRUE(temp_entries().empty());
}

// Within a shared set, readers of one store open one copy (also across
// prefixes); the copy stays while a reader still has it open, even past the
// set's end, and is gone after the last one closes.
TEST_F(SnapshotTest, SharedSetCopiesEachStoreOnceAndDeletesAfterTheLastReader) {
  const fs::path src = make_db("History", /*wal=*/true);
  const fs::path other = make_db("Cookies");
  const std::uint64_t before = snapshots_made();
  std::optional<Snapshot> late;
  {
    SharedSnapshots set;
    Snapshot a(src);
    Snapshot b(src, "cw_aihist_", "h");
    Snapshot c(other);
    ASSERT_TRUE(a.ok() && b.ok() && c.ok());
    EXPECT_EQ(a.path(), b.path());
    EXPECT_NE(a.path(), c.path());
    for (const Snapshot* s : {&a, &b}) EXPECT_EQ(count_of(s->db(), "SELECT COUNT(*) FROM urls"), 2u);
    late.emplace(src);
    // A missing store fails the same way for every reader.
    Snapshot m1(root_ / "Missing"), m2(root_ / "Missing");
    EXPECT_FALSE(m1.ok() || m2.ok());
    EXPECT_EQ(m1.error(), m2.error());
  }
  EXPECT_EQ(snapshots_made() - before, 2u);
  ASSERT_TRUE(late->ok());
  EXPECT_TRUE(fs::exists(late->path()));
  EXPECT_EQ(count_of(late->db(), "SELECT COUNT(*) FROM urls"), 2u);
  late.reset();
  EXPECT_TRUE(temp_entries().empty()) << "left: " << temp_entries().front();
  // Without a set each reader copies for itself again.
  { Snapshot again(src); }
  EXPECT_EQ(snapshots_made() - before, 3u);
}

// In a shared set the set's limits decide the copy: a first reader whose own
// cap or deadline refuses the store fails alone, and the readers after it
// still get the one copy.
TEST_F(SnapshotTest, SharedCopyFollowsTheSetsLimitsNotTheFirstReaders) {
  const fs::path src = make_db("History");
  const auto size = fs::file_size(src);
  const auto now = std::chrono::steady_clock::now();
  const std::uint64_t before = snapshots_made();
  {
    SharedSnapshots set({now + std::chrono::hours(1), UINT64_MAX});
    Snapshot late_reader(src, "cw_aihist_", "h", {now - std::chrono::seconds(1), UINT64_MAX});
    EXPECT_EQ(late_reader.error(), SNAPSHOT_TOO_SLOW);
    Snapshot small_reader(src, "cw_aihist_", "h", {now + std::chrono::hours(1), size - 1});
    EXPECT_EQ(small_reader.error(), SNAPSHOT_TOO_LARGE);
    Snapshot reader(src);
    ASSERT_TRUE(reader.ok()) << reader.error();
    EXPECT_EQ(count_of(reader.db(), "SELECT COUNT(*) FROM urls"), 2u);
    Snapshot fits(src, "cw_", "cw-db", {now + std::chrono::hours(1), size});
    EXPECT_TRUE(fits.ok()) << fits.error();
    EXPECT_EQ(fits.path(), reader.path());
  }
  EXPECT_EQ(snapshots_made() - before, 1u);
  EXPECT_TRUE(temp_entries().empty());
  // A set whose own cap the store exceeds makes no copy for anyone.
  {
    SharedSnapshots set({now + std::chrono::hours(1), size - 1});
    Snapshot reader(src);
    EXPECT_EQ(reader.error(), SNAPSHOT_TOO_LARGE);
  }
  EXPECT_TRUE(temp_entries().empty());
}

// A copy that would pass the size cap or the deadline is not made at all
// (never a partial store read as whole), with a message saying which.
TEST_F(SnapshotTest, CopiesOverTheirLimitsAreRefusedWhole) {
  const fs::path src = make_db("History");
  const auto size = fs::file_size(src);
  const auto now = std::chrono::steady_clock::now();
  struct Case {
    const char* name;
    SnapshotLimits limits;
    std::string_view error;  // "" when the copy is made
  };
  const Case cases[] = {
      {"within both", {now + std::chrono::hours(1), size}, ""},
      {"one byte over the cap", {now + std::chrono::hours(1), size - 1}, SNAPSHOT_TOO_LARGE},
      {"deadline passed", {now - std::chrono::seconds(1), UINT64_MAX}, SNAPSHOT_TOO_SLOW},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      Snapshot snap(src, "cw_", "cw-db", c.limits);
      EXPECT_EQ(snap.ok(), c.error.empty());
      EXPECT_EQ(snap.error(), c.error);
    }
    EXPECT_TRUE(temp_entries().empty());
  }
  // The cap counts the "-wal" too.
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(src.c_str(), &writer), SQLITE_OK);
  sqlite3_exec(writer, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; INSERT INTO urls(url) VALUES('c');",
               nullptr, nullptr, nullptr);
  const auto main_size = fs::file_size(src);
  {
    Snapshot snap(src, "cw_", "cw-db", {now + std::chrono::hours(1), main_size});
    EXPECT_EQ(snap.error(), SNAPSHOT_TOO_LARGE);
  }
  sqlite3_close(writer);
  EXPECT_TRUE(temp_entries().empty());
}

// Start-up sweep: copies (and companions) of ended processes go; this
// process's, a live process's, other files and a link's target stay.
TEST_F(SnapshotTest, SweepRemovesOnlyStaleCopiesOfEndedProcesses) {
  // A child that has ended and been reaped: its id names no process.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::string dead = std::to_string(child);
  const std::string me = std::to_string(::getpid());
  const std::string parent = std::to_string(::getppid());
  const fs::path victim = root_ / "victim.txt";
  std::ofstream(victim) << "keep me";
  struct Case {
    std::string name;
    bool stays;
  };
  const Case cases[] = {
      {"cw_History_" + dead + "_3.sqlite", false},
      {"cw_History_" + dead + "_3.sqlite-wal", false},
      {"cw_aihist_places.sqlite_" + dead + "_0.sqlite-shm", false},
      {"cw_Cookies_" + dead + ".sqlite", false},  // an older name without a serial
      {"cw_History_" + me + "_5.sqlite", true},
      {"cw_History_" + parent + "_5.sqlite", true},
      {"cw_notes.txt", true},
      {"other_" + dead + "_1.sqlite", true},
  };
  for (const auto& c : cases) std::ofstream(tmp_ / c.name) << "x";
  fs::create_symlink(victim, tmp_ / ("cw_Web Data_" + dead + "_9.sqlite"));
  sweep_stale_snapshots();
  for (const auto& c : cases) EXPECT_EQ(fs::exists(tmp_ / c.name), c.stays) << c.name;
  EXPECT_FALSE(fs::is_symlink(tmp_ / ("cw_Web Data_" + dead + "_9.sqlite")));
  EXPECT_TRUE(fs::exists(victim));
}

TEST_F(SnapshotTest, TypedColumnReadsRefuseOtherStorageClasses) {
  const fs::path src = root_ / "Typed";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(src.c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "CREATE TABLE t(a, b, c); INSERT INTO t VALUES(5, 2.5, 'txt'), (NULL, 7, x'00');", nullptr,
               nullptr, nullptr);
  sqlite3_close(db);
  Snapshot snap(src);
  ASSERT_TRUE(snap.ok());
  Statement s(snap.db(), "SELECT a, b, c FROM t");
  ASSERT_TRUE(s.step());
  EXPECT_EQ(s.int64(0), 5);
  EXPECT_EQ(s.real(1), 2.5);
  EXPECT_EQ(s.int64(1), std::nullopt);
  EXPECT_EQ(s.text(2), "txt");
  ASSERT_TRUE(s.step());
  EXPECT_TRUE(s.is_null(0));
  EXPECT_EQ(s.int64(0), std::nullopt);
  EXPECT_EQ(s.real(1), 7.0);
  EXPECT_EQ(s.text(2), std::nullopt);
  EXPECT_FALSE(s.step());
}

}  // namespace
}  // namespace cw
