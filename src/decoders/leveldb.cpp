// LevelDB log and table readers. Every length read from the file is checked
// against what is left before it is used; a bad fragment or block is
// skipped and the rest of the file is still read.
#include "decoders/leveldb.h"

#include <snappy.h>
#include <zstd.h>

#include <memory>
#include <string>

#include "decoders/byte_reader.h"
#include "decoders/crc32c.h"

namespace cw::decoders {

namespace {

// The type of each log fragment. ZERO with a length of 0 marks space that was allocated but never
// written.
enum RecordType : std::uint8_t { ZERO = 0, FULL = 1, FIRST = 2, MIDDLE = 3, LAST = 4 };

// The checksum covers the type byte and then the payload, so the CRC is seeded with that one byte
// and extended. The stored value is masked, so it is unmasked before comparing.
bool checksum_ok(std::uint32_t stored_masked, std::uint8_t type, std::string_view payload) {
  const char t = static_cast<char>(type);
  return crc32c_extend(crc32c(std::string_view(&t, 1)), payload) == crc32c_unmask(stored_masked);
}

struct BlockHandle {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// A handle is two varints, offset then size. The size is read only when the offset was read.
std::optional<BlockHandle> read_handle(ByteReader& r) {
  auto offset = r.varint();
  auto size = offset ? r.varint() : std::nullopt;
  if (!size) return std::nullopt;
  return BlockHandle{*offset, *size};
}

enum BlockCompression : std::uint8_t { RAW = 0, SNAPPY = 1, ZSTD = 2 };
// For example, a block at offset o with size n takes up n + 5 bytes in the file.
constexpr std::size_t BLOCK_TRAILER = 5;  // compression type, masked CRC-32C

// A block's bytes: a raw block is a view of the file; a compressed one is
// decompressed into room that is reused from block to block and never
// filled beyond what the decompressor writes.
class BlockBytes {
 public:
  // Room only grows. Reallocating invalidates every earlier view into it. The view always covers
  // exactly n bytes, so the caller must fill all n bytes before reading it.
  char* room(std::size_t n) {
    if (n > capacity_) {
      data_.reset(new char[n]);  // default-initialised: no zero fill
      capacity_ = n;
    }
    view_ = std::string_view(data_.get(), n);
    return data_.get();
  }
  // No copy is made: the view points into the file, which must outlive its use.
  void refer(std::string_view bytes) { view_ = bytes; }
  std::string_view view() const { return view_; }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t capacity_ = 0;
  std::string_view view_;
};

// Reads one block into `out` (decompressed when needed). `budget` is what
// may still be decoded from this file; a compressed block is charged its
// claimed size before room is made for it, and stays charged when it then
// fails to decompress.
enum class BlockRead { Ok, BadChecksum, Damaged, Capped };

BlockRead read_block(std::string_view file, const BlockHandle& h, const LevelDbLimits& limits, std::size_t& budget,
                     BlockBytes& out) {
  // Each comparison is ordered so no subtraction can wrap. For example, with a file of 100 bytes,
  // offset 90 and size 6, 100 - 90 - 6 = 4 is less than 5, so the block is Damaged.
  if (h.offset > file.size() || h.size > file.size() - h.offset || file.size() - h.offset - h.size < BLOCK_TRAILER)
    return BlockRead::Damaged;
  const auto at = static_cast<std::size_t>(h.offset);
  const auto n = static_cast<std::size_t>(h.size);
  const std::string_view contents = file.substr(at, n);
  const auto type = static_cast<std::uint8_t>(file[at + n]);
  if (limits.verify_checksums) {
    const std::uint32_t stored = load_le32(file, at + n + 1);
    // A block CRC covers the contents and then the type byte, the reverse of the order used for
    // log records.
    if (crc32c_extend(crc32c(contents), file.substr(at + n, 1)) != crc32c_unmask(stored)) return BlockRead::BadChecksum;
  }
  // One budget is shared by every block of the file, the index block included.
  auto charge = [&budget](std::size_t len) {
    if (len > budget) return false;
    budget -= len;
    return true;
  };
  switch (type) {
    case RAW:
      // A raw block is charged its size even though it is not copied.
      if (!charge(n)) return BlockRead::Capped;
      out.refer(contents);
      return BlockRead::Ok;
    case SNAPPY: {
      std::size_t len = 0;
      if (!snappy::GetUncompressedLength(contents.data(), contents.size(), &len)) return BlockRead::Damaged;
      if (!charge(len)) return BlockRead::Capped;
      if (!snappy::RawUncompress(contents.data(), contents.size(), out.room(len))) return BlockRead::Damaged;
      return BlockRead::Ok;
    }
    case ZSTD: {
      const unsigned long long len = ZSTD_getFrameContentSize(contents.data(), contents.size());
      // The frame must declare its content size; frames that do not are treated as Damaged rather
      // than decoded by streaming.
      if (len == ZSTD_CONTENTSIZE_ERROR || len == ZSTD_CONTENTSIZE_UNKNOWN) return BlockRead::Damaged;
      if (len > budget || !charge(static_cast<std::size_t>(len))) return BlockRead::Capped;
      const auto size = static_cast<std::size_t>(len);
      const std::size_t got = ZSTD_decompress(out.room(size), size, contents.data(), contents.size());
      // Fails when the output size differs from the size the frame declared.
      if (ZSTD_isError(got) || got != size) return BlockRead::Damaged;
      return BlockRead::Ok;
    }
    default:
      return BlockRead::Damaged;
  }
}

bool deadline_passed(const LevelDbLimits& limits) {
  // A deadline of time_point::max() means no deadline, and then the clock is never read.
  return limits.deadline != std::chrono::steady_clock::time_point::max() &&
         std::chrono::steady_clock::now() >= limits.deadline;
}

// Walks the entries of a decoded block. Keys share a prefix with the
// previous key; `key` holds the full current key.
template <typename OnEntry>
bool for_each_block_entry(std::string_view block, std::string& key, OnEntry&& on_entry) {
  // A block is its entries, then 4-byte restart offsets, then a 4-byte count of them. For example,
  // a 100-byte block with 3 restarts keeps its entries in the first 100 - 4 - 12 = 84 bytes.
  // Bounding restarts first keeps the multiplication within the block size.
  if (block.size() < 4) return false;
  const std::uint32_t restarts = load_le32(block, block.size() - 4);
  if (restarts > (block.size() - 4) / 4) return false;
  const std::size_t limit = block.size() - 4 - std::size_t{restarts} * 4;
  ByteReader r(block.substr(0, limit));
  key.clear();
  while (!r.done()) {
    auto shared = r.varint32();
    auto non_shared = shared ? r.varint32() : std::nullopt;
    auto value_len = non_shared ? r.varint32() : std::nullopt;
    // A shared length longer than the previous key marks the block as malformed.
    if (!value_len || *shared > key.size()) return false;
    auto delta = r.bytes(*non_shared);
    auto value = delta ? r.bytes(*value_len) : std::nullopt;
    if (!value) return false;
    // For example, with previous key "apple", shared 3 and delta "ricot", the key becomes
    // "apricot".
    key.resize(*shared);
    key.append(*delta);
    // When the callback stops the walk, the result is still true (not damage); callers tell a stop
    // apart by their own flags.
    if (!on_entry(std::string_view(key), *value)) return true;
  }
  return true;
}

}  // namespace

// Reassembles log records from fragments within blocks of LEVELDB_BLOCK_SIZE. The budget is
// charged only when a record is emitted, but a pending record is checked against it as it grows.
LevelDbStats read_log_records(std::string_view file, const RecordSink& sink, const LevelDbLimits& limits) {
  LevelDbStats stats;
  std::string pending;  // fragments of a record begun with FIRST
  bool in_record = false;
  std::size_t budget = limits.max_decoded_bytes;
  auto emit = [&](std::string_view record) {
    if (record.size() > budget) {
      stats.capped = true;
      return false;
    }
    budget -= record.size();
    ++stats.records;
    if (!sink(record)) {
      stats.stopped = true;
      return false;
    }
    return true;
  };
  auto drop_pending = [&] {
    if (in_record) ++stats.damaged;
    in_record = false;
    pending.clear();
  };

  std::size_t pos = 0;
  // The deadline is checked once per block, not per fragment. SIZE_MAX means no block has been
  // checked yet.
  std::size_t checked_block = SIZE_MAX;
  while (pos < file.size()) {
    const std::size_t block = pos / LEVELDB_BLOCK_SIZE;
    if (block != checked_block) {
      checked_block = block;
      if (deadline_passed(limits)) {
        stats.timed_out = true;
        return stats;
      }
    }
    const std::size_t block_end = std::min(file.size(), (block + 1) * LEVELDB_BLOCK_SIZE);
    if (block_end - pos < LEVELDB_LOG_HEADER) {  // block trailer: zero filler
      pos = block_end;
      continue;
    }
    const std::uint32_t crc = load_le32(file, pos);
    // Header layout: 4 bytes of CRC, a 2-byte little-endian length, then 1 type byte.
    const std::size_t length = static_cast<std::uint8_t>(file[pos + 4]) |
                               static_cast<std::size_t>(static_cast<std::uint8_t>(file[pos + 5])) << 8;
    const auto type = static_cast<std::uint8_t>(file[pos + 6]);
    if (type == ZERO && length == 0) {  // pre-allocated, never written
      pos = block_end;
      continue;
    }
    if (length > block_end - pos - LEVELDB_LOG_HEADER) {
      // A fragment never crosses a block; a longer length is damage or a
      // write cut short at the end of the file.
      drop_pending();
      ++stats.damaged;
      pos = block_end;
      continue;
    }
    const std::string_view payload = file.substr(pos + LEVELDB_LOG_HEADER, length);
    // The checksum can fail because the length is wrong, so the rest of the block is skipped
    // rather than stepped through.
    if (limits.verify_checksums && !checksum_ok(crc, type, payload)) {
      // The length may be wrong too: nothing more in this block is trusted.
      drop_pending();
      ++stats.bad_checksums;
      pos = block_end;
      continue;
    }
    // The position moves on before the switch, so every case below continues past this fragment.
    pos += LEVELDB_LOG_HEADER + length;
    switch (type) {
      case FULL:
        // A FULL record arriving while a FIRST is pending counts that pending record as damaged.
        drop_pending();
        if (!emit(payload)) return stats;
        break;
      case FIRST:
        drop_pending();
        // FIRST checks only its own size. The total grows at MIDDLE and LAST and is checked there.
        // Returning here leaves the pending record uncounted.
        if (payload.size() > budget) {
          stats.capped = true;
          return stats;
        }
        pending.assign(payload);
        in_record = true;
        break;
      case MIDDLE:
      case LAST:
        if (!in_record) {
          ++stats.damaged;  // the start of this record was lost
          break;
        }
        if (pending.size() + payload.size() > budget) {
          stats.capped = true;
          return stats;
        }
        pending.append(payload);
        if (type == LAST) {
          in_record = false;
          if (!emit(pending)) return stats;
          pending.clear();
        }
        break;
      default:
        drop_pending();
        ++stats.damaged;
        break;
    }
  }
  // Counts a pending record as damaged only when one is left open at the end of the file.
  drop_pending();  // a record whose end was never written
  return stats;
}

namespace {

// False when the batch is malformed.
bool batch_entries(std::string_view batch, const EntrySink& sink, LevelDbStats& stats) {
  // A batch is an 8-byte sequence number, a 4-byte count, then tagged records. Records are read
  // until the batch ends, not up to the count, and each record takes the next sequence number.
  ByteReader r(batch);
  auto sequence = r.fixed64();
  auto count = sequence ? r.fixed32() : std::nullopt;
  if (!count) return false;
  std::uint64_t seq = *sequence;
  while (!r.done()) {
    const auto tag = r.u8();
    LevelDbEntry entry;
    entry.sequence = seq++;
    if (tag == 1) {
      auto key = r.length_prefixed();
      auto value = key ? r.length_prefixed() : std::nullopt;
      if (!value) return false;
      entry.key = *key;
      entry.value = *value;
      entry.kind = EntryKind::Put;
    } else if (tag == 0) {
      auto key = r.length_prefixed();
      if (!key) return false;
      entry.key = *key;
      entry.kind = EntryKind::Delete;
    } else {
      return false;
    }
    ++stats.entries;
    if (!sink(entry)) {
      stats.stopped = true;
      // Stopping at the sink's request is not damage, so this answers true.
      return true;
    }
  }
  return true;
}

}  // namespace

void parse_write_batch(std::string_view batch, const EntrySink& sink, LevelDbStats& stats) {
  if (!batch_entries(batch, sink, stats)) ++stats.damaged;
}

LevelDbStats read_log_file(std::string_view file, const EntrySink& sink, const LevelDbLimits& limits) {
  LevelDbStats batch_stats;
  LevelDbStats stats = read_log_records(
      file,
      [&](std::string_view record) {
        // batch_stats adds up across every record. Returning false once the sink has stopped ends
        // the record walk too.
        parse_write_batch(record, sink, batch_stats);
        return !batch_stats.stopped;
      },
      limits);
  // Entries come only from batch_stats, since the record reader never counts them. damaged adds
  // framing damage and batch damage together.
  stats.entries = batch_stats.entries;
  stats.damaged += batch_stats.damaged;
  stats.stopped = stats.stopped || batch_stats.stopped;
  return stats;
}

LevelDbStats read_table_file(std::string_view file, const EntrySink& sink, const LevelDbLimits& limits) {
  LevelDbStats stats;
  // The footer has a fixed size and ends in the 8-byte magic. Before the magic come the metaindex
  // handle and then the index handle; the metaindex handle is read only to reach the index handle.
  if (file.size() < LEVELDB_FOOTER_SIZE || load_le64(file, file.size() - 8) != LEVELDB_TABLE_MAGIC) {
    stats.not_a_table = true;
    return stats;
  }
  ByteReader footer(file.substr(file.size() - LEVELDB_FOOTER_SIZE, LEVELDB_FOOTER_SIZE - 8));
  const auto metaindex = read_handle(footer);
  const auto index = metaindex ? read_handle(footer) : std::nullopt;
  if (!index) {
    stats.not_a_table = true;
    return stats;
  }
  std::size_t budget = limits.max_decoded_bytes;
  BlockBytes index_block;
  // Without the index block no data block can be found, so any failure here ends the read.
  switch (read_block(file, *index, limits, budget, index_block)) {
    case BlockRead::Ok: break;
    case BlockRead::BadChecksum: ++stats.bad_checksums; return stats;
    case BlockRead::Damaged: ++stats.damaged; return stats;
    case BlockRead::Capped: stats.capped = true; return stats;
  }

  std::string index_key;
  // The index and data blocks use separate buffers, so reading a data block cannot overwrite the
  // index bytes still being walked.
  BlockBytes data_block;
  std::string key;
  const std::string_view index_bytes = index_block.view();
  const bool index_ok = for_each_block_entry(index_bytes, index_key, [&](std::string_view, std::string_view handle_bytes) {
    if (deadline_passed(limits)) {
      stats.timed_out = true;
      return false;
    }
    ByteReader hr(handle_bytes);
    const auto handle = read_handle(hr);
    if (!handle) {
      ++stats.damaged;
      return true;
    }
    switch (read_block(file, *handle, limits, budget, data_block)) {
      case BlockRead::Ok: break;
      case BlockRead::BadChecksum: ++stats.bad_checksums; return true;
      case BlockRead::Damaged: ++stats.damaged; return true;
      case BlockRead::Capped: stats.capped = true; return false;
    }
    // For tables, records counts the data blocks that were read successfully.
    ++stats.records;
    const std::string_view block_bytes = data_block.view();
    const bool block_ok = for_each_block_entry(block_bytes, key, [&](std::string_view internal_key, std::string_view value) {
      if (internal_key.size() < 8) {
        ++stats.damaged;
        return true;
      }
      // An internal key is the user key plus an 8-byte trailer holding sequence << 8 | type. For
      // example, a trailer of 0x0501 gives sequence 5 and type 1, a Put. Type 0 is a Delete; any
      // other value is read as a Put.
      const std::uint64_t trailer = load_le64(internal_key, internal_key.size() - 8);
      LevelDbEntry entry;
      entry.key = internal_key.substr(0, internal_key.size() - 8);
      entry.sequence = trailer >> 8;
      entry.kind = (trailer & 0xFF) == 0 ? EntryKind::Delete : EntryKind::Put;
      // The key and value are views into the file or into data_block's reused room, so they are
      // valid only until the next data block is read.
      entry.value = entry.kind == EntryKind::Put ? value : std::string_view{};
      ++stats.entries;
      if (!sink(entry)) {
        stats.stopped = true;
        return false;
      }
      return true;
    });
    if (!block_ok) ++stats.damaged;
    // The walk goes on past damaged blocks and ends only when the sink stops it, a deadline passes
    // or the budget runs out.
    return !stats.stopped;
  });
  // An early stop still returns true, so this counts only a malformed index block.
  if (!index_ok) ++stats.damaged;
  return stats;
}

LevelDbFileKind leveldb_file_kind(std::string_view file_name) {
  // The kind is chosen by file-name suffix alone; the contents are not examined.
  if (file_name.ends_with(".log")) return LevelDbFileKind::Log;
  if (file_name.ends_with(".ldb") || file_name.ends_with(".sst")) return LevelDbFileKind::Table;
  return LevelDbFileKind::Other;
}

LevelDbStats read_leveldb_file(std::string_view file_name, std::string_view file, const EntrySink& sink,
                               const LevelDbLimits& limits) {
  switch (leveldb_file_kind(file_name)) {
    case LevelDbFileKind::Log: return read_log_file(file, sink, limits);
    case LevelDbFileKind::Table: return read_table_file(file, sink, limits);
    case LevelDbFileKind::Other: break;
  }
  // Any other file name gives empty stats.
  return {};
}

}  // namespace cw::decoders
