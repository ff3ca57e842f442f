// The values Firefox keeps for web sites in a profile's
// "storage/default/<origin>/": local storage ("ls/data.sqlite", table data,
// value UTF-8 text, Snappy-compressed when compression_type is 1) and
// IndexedDB ("idb/<name>.sqlite", object_data.data: a Snappy-compressed
// SpiderMonkey structured clone, whose strings are tagged 64-bit words:
// tag 0xFFFF0004 in the high half, the length with bit 31 set for Latin-1 in
// the low half, then the characters padded to 8 bytes). Decoding only; every
// read bounds-checked and capped. See docs/formats.md, "Firefox site storage".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace cw::decoders {

inline constexpr std::size_t FIREFOX_VALUE_MAX_BYTES = std::size_t{16} << 20;

// Snappy data, raw or in the framing format ("\xff\x06\0\0sNaPpY" then
// chunks), uncompressed; fails past `max_bytes` or on damage.
Result<std::string> snappy_uncompress_any(std::string_view bytes, std::size_t max_bytes = FIREFOX_VALUE_MAX_BYTES);

// A local-storage value as text: uncompressed when `compression_type` is 1,
// as stored when 0; other types fail.
Result<std::string> firefox_local_storage_value(std::string_view stored, std::int64_t compression_type);

// The strings of a SpiderMonkey structured clone (already uncompressed), as
// UTF-8, at most `max_strings`.
std::vector<std::string> spidermonkey_clone_strings(std::string_view clone, std::size_t max_strings = 100000);

}  // namespace cw::decoders
