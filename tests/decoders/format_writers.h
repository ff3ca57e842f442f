// Writers of the formats the decoders read, for building test inputs in code:
// LevelDB write batches, logs and tables, V8/Blink serialised values,
// simple-cache entry files and compressed bodies. They follow the formats as the browser writes
// them; they are not used by the program.
#pragma once

#include <brotli/encode.h>
#include <snappy.h>
#include <zlib.h>
#include <zstd.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "decoders/crc32c.h"
#include "decoders/leveldb.h"
#include "decoders/simple_cache.h"

namespace cw::decoders::testing {

inline void put_varint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}
inline void put_fixed32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void put_fixed64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void put_prefixed(std::string& out, std::string_view s) {
  put_varint(out, s.size());
  out += s;
}

struct Op {
  std::string key;
  std::string value;
  bool del = false;
};

inline std::string write_batch(std::uint64_t sequence, const std::vector<Op>& ops) {
  std::string out;
  put_fixed64(out, sequence);
  put_fixed32(out, static_cast<std::uint32_t>(ops.size()));
  for (const auto& op : ops) {
    out += op.del ? '\0' : '\1';
    put_prefixed(out, op.key);
    if (!op.del) put_prefixed(out, op.value);
  }
  return out;
}

// Appends records to a log the way LevelDB's log writer does: fragments
// never cross a 32 KiB block; a block tail shorter than a header is zeroed.
class LogWriter {
 public:
  void add_record(std::string_view record) {
    bool begin = true;
    do {
      const std::size_t left_in_block = LEVELDB_BLOCK_SIZE - out_.size() % LEVELDB_BLOCK_SIZE;
      if (left_in_block < LEVELDB_LOG_HEADER) {
        out_.append(left_in_block, '\0');
        continue;
      }
      const std::size_t avail = left_in_block - LEVELDB_LOG_HEADER;
      const std::size_t n = std::min(avail, record.size());
      const bool end = n == record.size();
      const std::uint8_t type = begin && end ? 1 : begin ? 2 : end ? 4 : 3;
      const char t = static_cast<char>(type);
      const std::uint32_t crc = crc32c_mask(crc32c_extend(crc32c(std::string_view(&t, 1)), record.substr(0, n)));
      put_fixed32(out_, crc);
      out_ += static_cast<char>(n & 0xFF);
      out_ += static_cast<char>(n >> 8);
      out_ += t;
      out_.append(record.substr(0, n));
      record.remove_prefix(n);
      begin = false;
    } while (!record.empty());
  }
  const std::string& bytes() const { return out_; }

 private:
  std::string out_;
};

struct TableOptions {
  std::uint8_t compression = 1;  // 0 raw, 1 Snappy
  std::size_t block_size = 4096;
  int restart_interval = 16;
};

// A table of (user key, sequence, kind, value) rows, keys in the order given
// (the caller sorts them). Index and meta-index blocks are raw.
class TableWriter {
 public:
  explicit TableWriter(TableOptions options = {}) : options_(options) {}

  void add(std::string_view user_key, std::uint64_t sequence, bool del, std::string_view value) {
    std::string ikey(user_key);
    put_fixed64(ikey, (sequence << 8) | (del ? 0 : 1));
    add_to_block(block_, block_last_key_, block_count_, block_restarts_, ikey, value);
    last_key_ = ikey;
    if (block_.size() >= options_.block_size) flush_block();
  }

  std::string finish() {
    flush_block();
    const auto meta_handle = write_block(finish_block({}, {}), 0);
    const auto index_handle = write_block(finish_block(index_, index_restarts_), 0);
    std::string footer;
    put_varint(footer, meta_handle.first);
    put_varint(footer, meta_handle.second);
    put_varint(footer, index_handle.first);
    put_varint(footer, index_handle.second);
    footer.resize(40, '\0');
    put_fixed64(footer, LEVELDB_TABLE_MAGIC);
    out_ += footer;
    return out_;
  }

 private:
  void add_to_block(std::string& block, std::string& last, int& count, std::vector<std::uint32_t>& restarts,
                    std::string_view key, std::string_view value) const {
    std::size_t shared = 0;
    if (count % options_.restart_interval == 0) {
      restarts.push_back(static_cast<std::uint32_t>(block.size()));
    } else {
      while (shared < last.size() && shared < key.size() && last[shared] == key[shared]) ++shared;
    }
    put_varint(block, shared);
    put_varint(block, key.size() - shared);
    put_varint(block, value.size());
    block.append(key.substr(shared));
    block.append(value);
    last = key;
    ++count;
  }

  static std::string finish_block(std::string block, std::vector<std::uint32_t> restarts) {
    if (restarts.empty()) restarts.push_back(0);
    for (auto r : restarts) put_fixed32(block, r);
    put_fixed32(block, static_cast<std::uint32_t>(restarts.size()));
    return block;
  }

  std::pair<std::uint64_t, std::uint64_t> write_block(const std::string& raw, std::uint8_t compression) {
    std::string stored = raw;
    if (compression == 1) {
      stored.clear();
      snappy::Compress(raw.data(), raw.size(), &stored);
    }
    const std::pair<std::uint64_t, std::uint64_t> handle{out_.size(), stored.size()};
    out_ += stored;
    const char t = static_cast<char>(compression);
    out_ += t;
    put_fixed32(out_, crc32c_mask(crc32c_extend(crc32c(stored), std::string_view(&t, 1))));
    return handle;
  }

  void flush_block() {
    if (block_count_ == 0) return;
    const auto handle = write_block(finish_block(block_, block_restarts_), options_.compression);
    std::string handle_bytes;
    put_varint(handle_bytes, handle.first);
    put_varint(handle_bytes, handle.second);
    add_to_block(index_, index_last_key_, index_count_, index_restarts_, last_key_, handle_bytes);
    block_.clear();
    block_last_key_.clear();
    block_count_ = 0;
    block_restarts_.clear();
  }

  TableOptions options_;
  std::string out_;
  std::string block_, block_last_key_, last_key_;
  int block_count_ = 0;
  std::vector<std::uint32_t> block_restarts_;
  std::string index_, index_last_key_;
  int index_count_ = 0;
  std::vector<std::uint32_t> index_restarts_;
};

// --- V8 / Blink serialised values ---

inline std::string v8_one_byte(std::string_view latin1) {
  std::string out("\"");
  put_prefixed(out, latin1);
  return out;
}

// UTF-16LE of ASCII/Latin-1 text, or of explicit code units.
inline std::string utf16le(std::u16string_view units) {
  std::string out;
  for (char16_t u : units) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  return out;
}

inline std::string v8_two_byte(std::u16string_view units) {
  std::string out("c");
  put_prefixed(out, utf16le(units));
  return out;
}

// Blink's envelope (version 21 with the trailer reference) and V8's header
// (version 15) around a V8 value stream.
inline std::string blink_value(std::string_view v8_stream, std::uint32_t blink_version = 21) {
  std::string out("\xFF");
  put_varint(out, blink_version);
  if (blink_version >= 21) {
    out += '\xFE';
    out.append(12, '\0');
  }
  out += '\xFF';
  put_varint(out, 15);
  out += v8_stream;
  return out;
}

// An IndexedDB record value: record version, then the serialised value.
inline std::string idb_record_value(std::string_view serialized, std::uint64_t version = 1) {
  std::string out;
  put_varint(out, version);
  out += serialized;
  return out;
}

// An object-store record key for database 1, store 1 and a string key.
inline std::string idb_record_key(std::string_view ascii_key) {
  std::string out("\x00\x01\x01\x01", 4);
  out += '\x01';  // string key
  put_varint(out, ascii_key.size());
  for (char c : ascii_key) {
    out += '\0';
    out += c;
  }
  return out;
}

// --- simple cache ---

struct CacheEntrySpec {
  std::string key;
  std::string body;
  std::vector<std::string> header_lines;  // "HTTP/1.1 200 OK", "Content-Type: ...", ...
  bool key_sha256 = true;
};

inline std::string simple_cache_file(const CacheEntrySpec& spec) {
  std::string out;
  put_fixed64(out, SIMPLE_CACHE_INITIAL_MAGIC);
  put_fixed32(out, 5);
  put_fixed32(out, static_cast<std::uint32_t>(spec.key.size()));
  put_fixed32(out, 0x12345678);
  put_fixed32(out, 0);
  out += spec.key;
  out += spec.body;
  auto eof = [&](std::uint32_t flags, std::uint32_t stream_size) {
    put_fixed64(out, SIMPLE_CACHE_FINAL_MAGIC);
    put_fixed32(out, flags);
    put_fixed32(out, 0);
    put_fixed32(out, stream_size);
    put_fixed32(out, 0);
  };
  eof(1, 0);
  // Response information pickle: payload size, flags, a version field,
  // three times, then the raw headers as a length-prefixed string.
  std::string raw;
  for (const auto& line : spec.header_lines) {
    raw += line;
    raw += '\0';
  }
  raw += '\0';
  std::string payload;
  put_fixed32(payload, 0x80040003);
  put_fixed32(payload, 6);
  for (int i = 0; i < 3; ++i) put_fixed64(payload, 13370000000000000ull + static_cast<std::uint64_t>(i));
  put_fixed32(payload, static_cast<std::uint32_t>(raw.size()));
  payload += raw;
  while (payload.size() % 4 != 0) payload += '\0';
  std::string stream0;
  put_fixed32(stream0, static_cast<std::uint32_t>(payload.size()));
  stream0 += payload;
  out += stream0;
  if (spec.key_sha256) out.append(32, '\x5a');
  eof(spec.key_sha256 ? 3 : 1, static_cast<std::uint32_t>(stream0.size()));
  return out;
}

// --- content codings ---

// gzip by default; MAX_WBITS gives zlib-wrapped deflate, -MAX_WBITS raw deflate.
inline std::string gzip_bytes(std::string_view data, int window_bits = MAX_WBITS + 16) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, data.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

inline std::string brotli_bytes(std::string_view data) {
  std::size_t size = BrotliEncoderMaxCompressedSize(data.size());
  std::string out(size, '\0');
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, data.size(),
                        reinterpret_cast<const std::uint8_t*>(data.data()), &size,
                        reinterpret_cast<std::uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

inline std::string zstd_bytes(std::string_view data) {
  std::string out(ZSTD_compressBound(data.size()), '\0');
  out.resize(ZSTD_compress(out.data(), out.size(), data.data(), data.size(), 3));
  return out;
}

// A LevelDB table whose index has `entries` entries all pointing at `block`
// (stored with compression type `type` and its right checksum): how a table
// that claims far more than it holds is made.
inline std::string table_pointing_at(const std::string& block, char type, std::size_t entries) {
  std::string out = block;
  out += type;
  put_fixed32(out, crc32c_mask(crc32c_extend(crc32c(block), std::string_view(&type, 1))));
  std::string handle;
  put_varint(handle, 0);
  put_varint(handle, block.size());
  std::string index;
  std::vector<std::uint32_t> restarts;
  for (std::size_t i = 0; i < entries; ++i) {
    std::string key = "k" + std::to_string(1000000 + i);
    put_fixed64(key, 1);
    restarts.push_back(static_cast<std::uint32_t>(index.size()));
    put_varint(index, 0);
    put_varint(index, key.size());
    put_varint(index, handle.size());
    index += key;
    index += handle;
  }
  for (auto r : restarts) put_fixed32(index, r);
  put_fixed32(index, static_cast<std::uint32_t>(restarts.size()));
  auto raw_block = [&out](const std::string& b) {
    const std::pair<std::uint64_t, std::uint64_t> h{out.size(), b.size()};
    out += b;
    const char raw = 0;
    out += raw;
    put_fixed32(out, crc32c_mask(crc32c_extend(crc32c(b), std::string_view(&raw, 1))));
    return h;
  };
  std::string meta;
  put_fixed32(meta, 0);
  put_fixed32(meta, 1);
  const auto meta_handle = raw_block(meta);
  const auto index_handle = raw_block(index);
  std::string footer;
  put_varint(footer, meta_handle.first);
  put_varint(footer, meta_handle.second);
  put_varint(footer, index_handle.first);
  put_varint(footer, index_handle.second);
  footer.resize(40, '\0');
  put_fixed64(footer, LEVELDB_TABLE_MAGIC);
  return out + footer;
}

}  // namespace cw::decoders::testing
