// Reading the two kinds of LevelDB files that hold a database's entries, as
// Chromium writes them for Local Storage and IndexedDB:
//  - write-ahead logs (".log"): 32 KiB blocks of checksummed record
//    fragments (FULL, FIRST, MIDDLE, LAST) that reassemble into write
//    batches of Put and Delete entries;
//  - sorted tables (".ldb", older ".sst"): a footer pointing at an index
//    block whose entries point at data blocks of prefix-compressed keys,
//    each block stored raw, Snappy- or Zstandard-compressed, with a
//    checksummed trailer.
// Works on bytes already in memory and never touches files. Never opens a
// database as a whole, so no comparator is needed; entries come out in file
// order (a later entry for the same key in a log supersedes an earlier one;
// this reader reports both). Damaged, truncated or hostile input never makes
// it read outside the buffer: the damaged record or block is skipped and
// counted, and decoding stops at `max_decoded_bytes` and at the deadline; no
// room is made for more than a block's charge.
// Formats: docs/formats.md, "LevelDB log files", "LevelDB table files".
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace cw::decoders {

inline constexpr std::size_t LEVELDB_BLOCK_SIZE = 32768;   // log block
inline constexpr std::size_t LEVELDB_LOG_HEADER = 7;       // crc32c, length, type
inline constexpr std::size_t LEVELDB_FOOTER_SIZE = 48;
inline constexpr std::uint64_t LEVELDB_TABLE_MAGIC = 0xdb4775248b80fb57ull;

struct LevelDbLimits {
  // Reassembled log records plus decompressed table blocks, per file. A
  // compressed block is charged its claimed size before any room is made for
  // it, whether or not it then decompresses.
  std::size_t max_decoded_bytes = std::size_t{64} << 20;
  // Skip log fragments and table blocks whose stored CRC-32C does not match.
  bool verify_checksums = true;
  // Checked before every table block and every 32 KiB log block; once it
  // has passed, reading stops (`timed_out`).
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
};

enum class EntryKind : std::uint8_t { Put, Delete };

// One entry; the views are valid only during the sink call.
struct LevelDbEntry {
  std::string_view key;    // the user key (a table's 8-byte internal suffix removed)
  std::string_view value;  // empty for Delete
  EntryKind kind = EntryKind::Put;
  std::uint64_t sequence = 0;
};

struct LevelDbStats {
  std::uint64_t entries = 0;
  std::uint64_t records = 0;        // log: logical records; table: data blocks read
  std::uint64_t bad_checksums = 0;  // fragments or blocks skipped for their CRC
  std::uint64_t damaged = 0;        // malformed fragments, batches, blocks or entries skipped
  bool capped = false;              // stopped at max_decoded_bytes
  bool timed_out = false;           // stopped at the deadline
  bool stopped = false;             // the sink asked to stop
  bool not_a_table = false;         // table: no valid footer
};

// Return false to stop reading.
using EntrySink = std::function<bool(const LevelDbEntry&)>;
using RecordSink = std::function<bool(std::string_view record)>;

// The logical records of a log file, reassembled across blocks.
LevelDbStats read_log_records(std::string_view file, const RecordSink& sink, const LevelDbLimits& limits = {});

// The entries of one write batch (8-byte sequence, 4-byte count, then
// Put/Delete entries with varint-prefixed keys and values). A malformed batch
// is counted in `stats.damaged` (the entries before the fault have been
// passed on), as the tolerant readers here report all damage.
void parse_write_batch(std::string_view batch, const EntrySink& sink, LevelDbStats& stats);

// Every entry of every write batch of a log file.
LevelDbStats read_log_file(std::string_view file, const EntrySink& sink, const LevelDbLimits& limits = {});

// Every entry of every data block of a table file, in index order.
LevelDbStats read_table_file(std::string_view file, const EntrySink& sink, const LevelDbLimits& limits = {});

enum class LevelDbFileKind { Log, Table, Other };

// By the file name's extension: ".log" is a log; ".ldb" and ".sst" tables.
LevelDbFileKind leveldb_file_kind(std::string_view file_name);

// read_log_file or read_table_file by leveldb_file_kind; nothing for other files.
LevelDbStats read_leveldb_file(std::string_view file_name, std::string_view file, const EntrySink& sink,
                               const LevelDbLimits& limits = {});

}  // namespace cw::decoders
