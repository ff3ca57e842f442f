// Chromium's simple disk-cache entry files ("<hash>_0"): a header (initial
// magic 0xfcfb6d1ba7725c30, version, key length, key hash), the key, stream 1
// (the response body as received, still content-encoded), an end record
// (final magic 0xf4fa6f45970d41d8), stream 0 (the response information
// pickle with the raw response headers), an optional SHA-256 of the key and
// a last end record that gives stream 0's size. Parsing only; no I/O.
// Format: docs/formats.md, "Chromium simple cache entries".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cw::decoders {

inline constexpr std::uint64_t SIMPLE_CACHE_INITIAL_MAGIC = 0xfcfb6d1ba7725c30ull;
inline constexpr std::uint64_t SIMPLE_CACHE_FINAL_MAGIC = 0xf4fa6f45970d41d8ull;

struct CacheEntry {
  std::string key;   // as stored, e.g. "1/0/_dk_https://a.test https://a.test https://a.test/api"
  std::string url;   // the key's last space-separated part
  int status = 0;    // HTTP status; 0 when the headers could not be found
  std::vector<std::pair<std::string, std::string>> headers;  // names lower-cased, in order
  std::string_view body;  // stream 1, a view into the file's bytes
};

// The entry of a "_0" file's bytes; nothing when the header's magic or key
// does not fit. An entry whose end records are missing or damaged (a write
// cut short) keeps its key, has no headers and takes everything after the
// key as its body.
std::optional<CacheEntry> parse_simple_cache_entry(std::string_view file);

// The first header of that name (compared case-insensitively), trimmed.
std::optional<std::string_view> cache_header(const CacheEntry& entry, std::string_view name);

}  // namespace cw::decoders
