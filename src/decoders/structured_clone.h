// The strings inside IndexedDB values as Chromium stores them: a varint
// record version, then Blink's serialised value (0xFF and Blink's version,
// from version 21 a 0xFE trailer reference, then 0xFF and V8's version)
// holding V8's structured-clone stream, where one-byte strings carry the tag
// '"' (0x22), two-byte UTF-16LE strings the tag 'c' (0x63, sometimes after a
// padding byte) and objects, arrays, maps and sets are open/close tags around
// their members. Values that Blink compressed (0xFF 0x11 0x02 + Snappy) are
// uncompressed first. Tags this reader does not know (Blink host objects
// such as blobs or crypto keys) switch it to a scan for tagged strings over
// the rest of the value, so a string after them is still found. Decoding
// only; no I/O, bounded by the limits, never reads outside the buffer.
// Format: docs/formats.md, "Chromium IndexedDB values".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "decoders/leveldb.h"
#include "decoders/string_sink.h"

namespace cw::decoders {

struct CloneLimits {
  std::size_t max_strings = 100000;                      // per value
  std::size_t max_unwrapped_bytes = std::size_t{16} << 20;  // a Snappy-wrapped value, uncompressed
  std::size_t scan_min_chars = 8;                         // shortest string the fallback scan reports
};

struct CloneStats {
  std::size_t strings = 0;
  bool serialized = false;      // began with a serialised-value header
  bool scanned = false;         // fell back to scanning for tagged strings
  bool in_blob_file = false;    // the value lives in a blob file beside the database
  bool capped = false;
  bool stopped = false;
};

// The strings of a serialised value (with or without the Blink envelope),
// in stream order: object keys and values alike.
CloneStats serialized_value_strings(std::string_view value, const StringSink& sink, const CloneLimits& limits = {});

// The strings of an IndexedDB object-store record value (varint record
// version first).
CloneStats indexeddb_value_strings(std::string_view value, const StringSink& sink, const CloneLimits& limits = {});

// True for the key of an object-store record (database and object store
// ids set, index id 1); false for metadata, index and blob-reference keys.
bool is_indexeddb_record_key(std::string_view key);

// The strings of a LevelDB entry of an IndexedDB database: nothing unless
// it is a Put of an object-store record.
CloneStats indexeddb_entry_strings(const LevelDbEntry& entry, const StringSink& sink, const CloneLimits& limits = {});

// The origin an IndexedDB folder belongs to: "https_example.com_0.indexeddb.leveldb"
// gives "https://example.com", a non-zero port is kept ("http://a.test:8080").
// Nothing for other names.
std::optional<std::string> indexeddb_origin(std::string_view folder_name);

}  // namespace cw::decoders
