// The stored-value decoders on arbitrary bytes: IndexedDB values
// (structured clone, with or without the record version and Blink's
// envelope, Snappy-wrapped or not), Local Storage keys and strings, and the
// Latin-1 and UTF-16 converters. Every text they give is valid UTF-8, each
// passed string is counted, and the string cap holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/text.h"
#include "decoders/local_storage.h"
#include "decoders/string_encodings.h"
#include "decoders/structured_clone.h"

namespace {

void check_utf8(std::string_view text) {
  if (!cw::is_valid_utf8(text)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cw::decoders;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  check_utf8(latin1_to_utf8(bytes));
  check_utf8(utf16le_to_utf8(bytes));

  const CloneLimits limits{16, std::size_t{1} << 20, 8};
  for (const auto read : {indexeddb_value_strings, serialized_value_strings}) {
    std::size_t seen = 0;
    const CloneStats stats = read(bytes, [&](std::string_view s) {
      ++seen;
      check_utf8(s);
      return true;
    }, limits);
    if (stats.strings != seen || seen > limits.max_strings) std::abort();
  }
  (void)is_indexeddb_record_key(bytes);
  if (const auto origin = indexeddb_origin(bytes)) check_utf8(*origin);

  if (const auto key = parse_local_storage_key(bytes)) {
    check_utf8(key->origin);
    check_utf8(key->name);
  }
  if (const auto text = decode_local_storage_string(bytes)) check_utf8(*text);
  return 0;
}
