// Chromium's Local Storage LevelDB: entry keys "_" + origin + NUL + script
// key, bookkeeping keys "META:" + origin, "METAACCESS:" + origin and
// "VERSION"; script keys and values begin with one format byte: 0 means the
// rest is UTF-16LE, 1 means Latin-1. Decoding only; no I/O.
// Format: docs/formats.md, "Chromium Local Storage".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cw::decoders {

struct LocalStorageKey {
  std::string origin;  // "https://example.com" as the browser wrote it
  std::string name;    // the script's key, UTF-8
};

// The origin and script key of a data entry's key; nothing for bookkeeping
// keys and for keys not of the "_origin\0key" shape.
std::optional<LocalStorageKey> parse_local_storage_key(std::string_view key);

// A stored string (key part or value) as UTF-8, by its format byte; nothing
// when the format byte is neither 0 nor 1 or the text is empty.
std::optional<std::string> decode_local_storage_string(std::string_view stored);

}  // namespace cw::decoders
