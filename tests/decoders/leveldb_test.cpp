// The LevelDB reader against logs and tables built in code: records split
// across blocks, prefix-compressed keys in Snappy blocks, and the damage a
// file read from a live or crashed browser can carry.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "decoders/crc32c.h"
#include "decoders/format_writers.h"
#include "decoders/leveldb.h"

namespace cw::decoders {
namespace {

using namespace testing;

struct Seen {
  std::string key;
  std::string value;
  EntryKind kind;
  std::uint64_t sequence;
};

std::vector<Seen> read_all(std::string_view name, std::string_view bytes, LevelDbStats* stats = nullptr,
                           LevelDbLimits limits = {}) {
  std::vector<Seen> out;
  const auto s = read_leveldb_file(name, bytes, [&](const LevelDbEntry& e) {
    out.push_back({std::string(e.key), std::string(e.value), e.kind, e.sequence});
    return true;
  }, limits);
  if (stats) *stats = s;
  return out;
}

std::string sentence(int i, std::size_t size) {
  std::string s = "sentence " + std::to_string(i) + " ";
  while (s.size() < size) s += "and the words go on ";
  s.resize(size);
  return s;
}

// A log whose second record is 80 KiB (FIRST, MIDDLE, MIDDLE, LAST across
// three blocks) and whose third ends 3 bytes before a block boundary, so the
// writer pads the block tail.
std::string sample_log() {
  LogWriter log;
  log.add_record(write_batch(1, {{"a", "first"}, {"b", "", true}}));
  log.add_record(write_batch(3, {{"big", sentence(1, 80 * 1024)}}));
  const std::size_t used = log.bytes().size() % LEVELDB_BLOCK_SIZE;
  const std::size_t room = LEVELDB_BLOCK_SIZE - used - LEVELDB_LOG_HEADER - 3;
  const std::string head = write_batch(4, {{"pad", ""}});
  log.add_record(write_batch(4, {{"pad", std::string(room - head.size() - 1, 'p')}}));
  log.add_record(write_batch(5, {{"after", "after the padded tail"}}));
  return log.bytes();
}

TEST(LevelDbLog, ReassemblesRecordsAcrossBlocksAndPaddedTails) {
  const std::string log = sample_log();
  ASSERT_GT(log.size(), 3 * LEVELDB_BLOCK_SIZE);
  LevelDbStats stats;
  const auto seen = read_all("000003.log", log, &stats);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].key, "a");
  EXPECT_EQ(seen[0].value, "first");
  EXPECT_EQ(seen[0].sequence, 1u);
  EXPECT_EQ(seen[1].kind, EntryKind::Delete);
  EXPECT_EQ(seen[1].sequence, 2u);
  EXPECT_EQ(seen[2].value, sentence(1, 80 * 1024));
  EXPECT_EQ(seen[3].key, "pad");
  EXPECT_EQ(seen[4].value, "after the padded tail");
  EXPECT_EQ(seen[4].sequence, 5u);
  EXPECT_EQ(stats.records, 4u);
  EXPECT_EQ(stats.bad_checksums + stats.damaged, 0u);
}

TEST(LevelDbLog, DamageLosesOnlyTheRecordsItTouches) {
  const std::string good = sample_log();
  // A flipped byte inside the first block's first record: that block is
  // dropped from the damaged fragment on (LevelDB's own rule), and the big
  // record, which starts in that block, loses its start; later blocks
  // still read.
  std::string flipped = good;
  flipped[24] ^= 0x20;  // a letter of the value "first"
  LevelDbStats stats;
  auto seen = read_all("x.log", flipped, &stats);
  EXPECT_EQ(stats.bad_checksums, 1u);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().value, "after the padded tail");
  for (const auto& s : seen) EXPECT_NE(s.key, "a");

  // Without checksum verification the same bytes pass (with the flip).
  LevelDbLimits lax;
  lax.verify_checksums = false;
  seen = read_all("x.log", flipped, &stats, lax);
  EXPECT_EQ(stats.bad_checksums, 0u);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].value, "fIrst");

  // Cut at every point around block boundaries and inside records: never
  // more than the whole, never a crash, and a record is either whole or absent.
  for (std::size_t cut : {std::size_t{0}, std::size_t{6}, std::size_t{7}, std::size_t{30}, LEVELDB_BLOCK_SIZE - 1,
                          LEVELDB_BLOCK_SIZE, LEVELDB_BLOCK_SIZE + 9, 2 * LEVELDB_BLOCK_SIZE + 100, good.size() - 1}) {
    SCOPED_TRACE(cut);
    seen = read_all("x.log", std::string_view(good).substr(0, cut), &stats);
    EXPECT_LE(seen.size(), 5u);
    for (const auto& s : seen) {
      if (s.key == "big") {
        EXPECT_EQ(s.value.size(), 80u * 1024);
      }
    }
  }
}

TEST(LevelDbLog, StopsAtTheDecodeCap) {
  LevelDbLimits small;
  small.max_decoded_bytes = 40 * 1024;  // less than the 80 KiB record
  LevelDbStats stats;
  const auto seen = read_all("x.log", sample_log(), &stats, small);
  EXPECT_TRUE(stats.capped);
  ASSERT_EQ(seen.size(), 2u);  // the first batch only
}

TEST(LevelDbLog, MalformedBatchesAreCountedNotTrusted) {
  LogWriter log;
  std::string bad = write_batch(7, {{"k", "value"}});
  bad.back() = '\x7f';              // value length runs past the record...
  bad.insert(bad.size() - 6, "\x01\x7f");  // ...and an entry claims 127 bytes
  log.add_record(bad);
  log.add_record("short");  // shorter than a batch header
  log.add_record(write_batch(9, {{"ok", "fine"}}));
  LevelDbStats stats;
  const auto seen = read_all("x.log", log.bytes(), &stats);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().key, "ok");
  EXPECT_EQ(stats.damaged, 2u);
}

std::string sample_table(TableOptions options, int rows) {
  TableWriter table(options);
  for (int i = 0; i < rows; ++i) {
    char num[16];
    std::snprintf(num, sizeof num, "k%05d", i);
    const std::string k = std::string("_https://a.test", 15) + '\0' + num;
    table.add(k, 1000 + static_cast<std::uint64_t>(i), i % 10 == 9, i % 10 == 9 ? "" : sentence(i, 120));
  }
  return table.finish();
}

TEST(LevelDbTable, ReadsPrefixCompressedKeysFromSnappyAndRawBlocks) {
  for (std::uint8_t compression : {std::uint8_t{1}, std::uint8_t{0}}) {
    SCOPED_TRACE(int{compression});
    const std::string table = sample_table({compression, 4096, 16}, 500);
    LevelDbStats stats;
    const auto seen = read_all("000005.ldb", table, &stats);
    ASSERT_EQ(seen.size(), 500u);
    EXPECT_GT(stats.records, 10u);  // many data blocks
    EXPECT_EQ(stats.damaged + stats.bad_checksums, 0u);
    for (int i : {0, 15, 16, 17, 250, 499}) {
      SCOPED_TRACE(i);
      EXPECT_EQ(seen[i].key.size(), 22u);
      EXPECT_EQ(seen[i].key.substr(16), "k" + std::string(5 - std::to_string(i).size(), '0') + std::to_string(i));
      EXPECT_EQ(seen[i].sequence, 1000u + static_cast<unsigned>(i));
      EXPECT_EQ(seen[i].kind, i % 10 == 9 ? EntryKind::Delete : EntryKind::Put);
      if (i % 10 != 9) {
        EXPECT_EQ(seen[i].value, sentence(i, 120));
      }
    }
  }
  // Snappy really compressed the repetitive rows.
  EXPECT_LT(sample_table({1, 4096, 16}, 500).size(), sample_table({0, 4096, 16}, 500).size() / 2);
}

TEST(LevelDbTable, DamagedBlocksAreSkippedAndTheRestIsRead) {
  const std::string good = sample_table({1, 4096, 16}, 500);
  LevelDbStats stats;
  // A flipped byte in the first data block.
  std::string flipped = good;
  flipped[100] ^= 0x01;
  auto seen = read_all("x.ldb", flipped, &stats);
  EXPECT_EQ(stats.bad_checksums, 1u);
  EXPECT_GT(seen.size(), 400u);
  EXPECT_LT(seen.size(), 500u);

  // No footer magic: not a table.
  seen = read_all("x.ldb", std::string_view(good).substr(0, good.size() - 1), &stats);
  EXPECT_TRUE(stats.not_a_table);
  EXPECT_TRUE(seen.empty());

  // A cap smaller than the table: a prefix of the rows, marked.
  LevelDbLimits small;
  small.max_decoded_bytes = 20000;
  seen = read_all("x.ldb", good, &stats, small);
  EXPECT_TRUE(stats.capped);
  EXPECT_GT(seen.size(), 0u);
  EXPECT_LT(seen.size(), 500u);
}

// A table whose index points `blocks` times at one small Snappy block that
// claims `claimed` bytes but holds garbage (its checksum is right, so only
// decompressing finds the lie); the blocks' zstd twin when `zstd`.
std::string lying_table(int blocks, std::size_t claimed, bool zstd = false) {
  std::string stored;
  if (zstd) {
    // A frame header that declares `claimed` bytes of content (single
    // segment, 4-byte size field), then a block of nonsense.
    put_fixed32(stored, 0xFD2FB528u);
    stored += static_cast<char>(0xA0);
    put_fixed32(stored, static_cast<std::uint32_t>(claimed));
  } else {
    put_varint(stored, claimed);
  }
  stored += std::string(64, '\xAB');
  return table_pointing_at(stored, zstd ? 2 : 1, static_cast<std::size_t>(blocks));
}

TEST(LevelDbTable, BlocksThatLieAboutTheirSizeAreChargedWhatTheyClaim) {
  // Each of 2,000 index entries points at a block claiming 16 MiB: the
  // claims are charged before decompressing, failed or not, so the 64 MiB
  // allowance lets at most four be tried.
  for (const bool zstd : {false, true}) {
    SCOPED_TRACE(zstd ? "zstd" : "snappy");
    LevelDbStats stats;
    const auto seen = read_all("x.ldb", lying_table(2000, std::size_t{16} << 20, zstd), &stats);
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(stats.capped);
    EXPECT_LE(stats.damaged, 4u);
    EXPECT_EQ(stats.records, 0u);
  }
}

TEST(LevelDbFiles, ReadingStopsOnceTheDeadlineHasPassed) {
  LevelDbLimits late;
  late.deadline = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  LevelDbStats stats;
  EXPECT_TRUE(read_all("x.ldb", sample_table({1, 1024, 4}, 60), &stats, late).empty());
  EXPECT_TRUE(stats.timed_out);
  EXPECT_EQ(stats.damaged, 0u);
  EXPECT_TRUE(read_all("x.log", sample_log(), &stats, late).empty());
  EXPECT_TRUE(stats.timed_out);
  // A deadline still ahead reads everything.
  late.deadline = std::chrono::steady_clock::now() + std::chrono::hours(1);
  EXPECT_EQ(read_all("x.ldb", sample_table({1, 1024, 4}, 60), &stats, late).size(), 60u);
  EXPECT_FALSE(stats.timed_out);
}

TEST(LevelDbFiles, GarbageNeverReadsOutsideTheBuffer) {
  // Random bytes, random bytes behind a valid footer, and random mutations
  // of valid files: the reader must come back (the sanitizer build checks
  // every access).
  std::mt19937_64 rng(18);
  const std::string table = sample_table({1, 1024, 4}, 60);
  const std::string log = sample_log();
  for (int round = 0; round < 400; ++round) {
    std::string bytes;
    switch (round % 4) {
      case 0:
        bytes.resize(rng() % 70000);
        for (auto& c : bytes) c = static_cast<char>(rng());
        break;
      case 1:
        bytes.resize(rng() % 600);
        for (auto& c : bytes) c = static_cast<char>(rng());
        bytes += table.substr(table.size() - LEVELDB_FOOTER_SIZE);
        break;
      case 2:
        bytes = table;
        for (int k = 0; k < 1 + round % 7; ++k) bytes[rng() % bytes.size()] = static_cast<char>(rng());
        break;
      case 3:
        bytes = log.substr(0, rng() % log.size());
        for (int k = 0; k < 1 + round % 5; ++k) bytes[rng() % bytes.size()] = static_cast<char>(rng());
        break;
    }
    LevelDbLimits lax;
    lax.verify_checksums = round % 2 == 0;
    std::size_t total = 0;
    auto sink = [&](const LevelDbEntry& e) { return total += e.key.size() + e.value.size(), true; };
    read_log_file(bytes, sink, lax);
    read_table_file(bytes, sink, lax);
    EXPECT_LE(total, 2 * lax.max_decoded_bytes);
  }
}

TEST(LevelDbFiles, KindFollowsTheExtension) {
  EXPECT_EQ(leveldb_file_kind("000003.log"), LevelDbFileKind::Log);
  EXPECT_EQ(leveldb_file_kind("000005.ldb"), LevelDbFileKind::Table);
  EXPECT_EQ(leveldb_file_kind("000005.sst"), LevelDbFileKind::Table);
  EXPECT_EQ(leveldb_file_kind("MANIFEST-000001"), LevelDbFileKind::Other);
  EXPECT_EQ(leveldb_file_kind("LOG"), LevelDbFileKind::Other);
  EXPECT_TRUE(read_all("LOG", sample_log()).empty());
}


// The checksum one bit at a time, as the polynomial defines it: the test
// logs and tables are written with crc32c() too, so only this holds it to
// what LevelDB writes.
std::uint32_t crc32c_bitwise(std::string_view data) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : data) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0x82F63B78u : c >> 1;
  }
  return ~c;
}

TEST(Crc32c, AgreesWithTheBitwiseDefinitionInPiecesOfAnyLength) {
  EXPECT_EQ(crc32c("123456789"), 0xE3069283u);  // the published check value
  EXPECT_EQ(crc32c(""), 0u);
  std::mt19937 rng(18);
  std::string bytes(300, '\0');
  for (char& b : bytes) b = static_cast<char>(rng());
  for (std::size_t len = 0; len <= bytes.size(); len += 1 + len / 8) {
    const std::string_view data = std::string_view(bytes).substr(0, len);
    const std::uint32_t expected = crc32c_bitwise(data);
    ASSERT_EQ(crc32c(data), expected) << len;
    const std::size_t split = len / 3;  // continued from a first piece
    ASSERT_EQ(crc32c_extend(crc32c(data.substr(0, split)), data.substr(split)), expected) << len;
  }
}

}  // namespace
}  // namespace cw::decoders
