#include "decoders/simple_cache.h"

#include <algorithm>

#include "base/text.h"
#include "decoders/byte_reader.h"

namespace cw::decoders {

namespace {

constexpr std::size_t HEADER_BYTES = 24;  // magic, version, key length, key hash, padding
constexpr std::size_t EOF_BYTES = 24;     // magic, flags, data CRC, stream size, padding
constexpr std::size_t KEY_SHA256_BYTES = 32;
constexpr std::uint32_t FLAG_HAS_KEY_SHA256 = 2;
constexpr std::size_t MAX_KEY_BYTES = 1 << 20;

// The raw header block inside stream 0: a pickled string (32-bit length,
// then "HTTP/1.1 200 OK\0Name: value\0...\0\0"). Found by its status line
// rather than by walking the pickle, whose leading fields vary by version.
std::optional<std::string_view> raw_headers(std::string_view stream0) {
  for (std::size_t at = stream0.find("HTTP/"); at != std::string_view::npos; at = stream0.find("HTTP/", at + 1)) {
    if (at >= 4) {
      const std::uint32_t len = load_le32(stream0, at - 4);
      if (len > 0 && len <= stream0.size() - at) return stream0.substr(at, len);
    }
    const auto end = stream0.find(std::string_view("\0\0", 2), at);
    return stream0.substr(at, end == std::string_view::npos ? stream0.size() - at : end - at);
  }
  return std::nullopt;
}

void parse_headers(std::string_view raw, CacheEntry& entry) {
  bool first = true;
  while (!raw.empty()) {
    const auto nul = raw.find('\0');
    const std::string_view line = raw.substr(0, nul);
    raw = nul == std::string_view::npos ? std::string_view{} : raw.substr(nul + 1);
    if (line.empty()) {
      if (!first) break;
      continue;
    }
    if (first) {
      first = false;
      const auto sp = line.find(' ');
      if (sp != std::string_view::npos) {
        int status = 0;
        for (std::size_t i = sp + 1; i < line.size() && i < sp + 4 && line[i] >= '0' && line[i] <= '9'; ++i)
          status = status * 10 + (line[i] - '0');
        entry.status = status;
      }
      continue;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) continue;
    entry.headers.emplace_back(ascii_lower(trim_ascii(line.substr(0, colon))), sanitize_utf8(trim_ascii(line.substr(colon + 1))));
  }
}

}  // namespace

std::optional<CacheEntry> parse_simple_cache_entry(std::string_view file) {
  if (file.size() < HEADER_BYTES || load_le64(file, 0) != SIMPLE_CACHE_INITIAL_MAGIC) return std::nullopt;
  const std::uint32_t key_len = load_le32(file, 12);
  if (key_len > MAX_KEY_BYTES || key_len > file.size() - HEADER_BYTES) return std::nullopt;
  CacheEntry entry;
  entry.key = sanitize_utf8(file.substr(HEADER_BYTES, key_len));
  const auto space = entry.key.rfind(' ');
  entry.url = space == std::string::npos ? entry.key : entry.key.substr(space + 1);

  const std::size_t streams_start = HEADER_BYTES + key_len;
  entry.body = file.substr(streams_start);
  // The last end record gives stream 0's size; stream 1 ends at the end
  // record just before stream 0.
  if (file.size() - streams_start < 2 * EOF_BYTES) return entry;
  const std::size_t last_eof = file.size() - EOF_BYTES;
  if (load_le64(file, last_eof) != SIMPLE_CACHE_FINAL_MAGIC) return entry;
  const std::uint32_t flags = load_le32(file, last_eof + 8);
  const std::uint32_t stream0_size = load_le32(file, last_eof + 16);
  const std::size_t sha = (flags & FLAG_HAS_KEY_SHA256) != 0 ? KEY_SHA256_BYTES : 0;
  // Before the last end record: stream 1's end record, stream 0, the hash.
  if (EOF_BYTES + std::size_t{stream0_size} + sha > last_eof - streams_start) return entry;
  const std::size_t stream0_start = last_eof - sha - stream0_size;
  const std::size_t body_eof = stream0_start - EOF_BYTES;
  if (load_le64(file, body_eof) != SIMPLE_CACHE_FINAL_MAGIC) return entry;
  entry.body = file.substr(streams_start, body_eof - streams_start);
  if (auto raw = raw_headers(file.substr(stream0_start, stream0_size))) parse_headers(*raw, entry);
  return entry;
}

std::optional<std::string_view> cache_header(const CacheEntry& entry, std::string_view name) {
  const std::string wanted = ascii_lower(name);
  for (const auto& [n, v] : entry.headers)
    if (n == wanted) return std::string_view(v);
  return std::nullopt;
}

}  // namespace cw::decoders
