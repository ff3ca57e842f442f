// Snapshots of foreign databases: naming, owner-only exclusive creation,
// clean-up on every path.
#include "base/snapshot.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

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

TEST_F(SnapshotTest, NamesCarryPrefixSourceNameAndPid) {
  const std::string pid = std::to_string(::getpid());
  EXPECT_EQ(snapshot_path("/x/History"), tmp_ / ("cw_History_" + pid + ".sqlite"));
  EXPECT_EQ(snapshot_path("/x/Login Data"), tmp_ / ("cw_Login Data_" + pid + ".sqlite"));
  EXPECT_EQ(snapshot_path("/x/places.sqlite", "cw_classify_", "h"),
            tmp_ / ("cw_classify_places.sqlite_" + pid + ".sqlite"));
  EXPECT_EQ(snapshot_path("/", "cw_", "cw-db"), tmp_ / ("cw_cw-db_" + pid + ".sqlite"));
  EXPECT_EQ(snapshot_path("/x/bad\xff", "cw_classify_", "h"), tmp_ / ("cw_classify_h_" + pid + ".sqlite"));
}

TEST_F(SnapshotTest, ReadsACopyOwnerOnlyAndLeavesNothingBehind) {
  const fs::path src = make_db("History", /*wal=*/true);
  const auto before = fs::last_write_time(src);
  {
    Snapshot snap(src);
    ASSERT_TRUE(snap.ok()) << snap.error();
    struct stat st{};
    ASSERT_EQ(::stat(snapshot_path(src).c_str(), &st), 0);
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

TEST_F(SnapshotTest, PlantedLinkOrStaleFileIsReplacedNeverFollowed) {
  const fs::path src = make_db("History");
  const fs::path victim = root_ / "victim.txt";
  std::ofstream(victim) << "keep me";
  fs::create_symlink(victim, snapshot_path(src));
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
  std::ofstream(snapshot_path(src)) << "stale";
  {
    Snapshot snap(src);
    ASSERT_TRUE(snap.ok());
    Statement s(snap.db(), "SELECT COUNT(*) FROM urls");
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.int64(0), 2);
  }
  EXPECT_TRUE(temp_entries().empty());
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
