// The JSON string finder on arbitrary text (a document, newline-delimited
// JSON, server-sent events or plain text): never fails, passes on only valid
// UTF-8, counts every string it passes on and holds its string cap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/text.h"
#include "decoders/json_strings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cw::decoders;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const JsonLimits limits{16, std::size_t{1} << 20, 64};
  for (const auto read : {json_string_values, json_body_strings, text_or_json_strings}) {
    std::size_t seen = 0;
    const JsonStats stats = read(text, [&](std::string_view s) {
      ++seen;
      if (!cw::is_valid_utf8(s)) std::abort();
      return true;
    }, limits);
    if (stats.strings != seen || seen > limits.max_strings) std::abort();
  }
  (void)looks_like_json(text);
  return 0;
}
