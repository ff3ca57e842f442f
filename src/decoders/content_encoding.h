// Undoing HTTP Content-Encoding on a stored body: gzip and deflate (zlib),
// br (Brotli) and zstd (Zstandard), also chained ("gzip, br" is undone right
// to left). Output is capped: a body that inflates past the cap (a
// decompression bomb) stops there and keeps what was decoded so far, marked
// as capped. A body cut short (a partly cached response) keeps its decoded
// prefix, marked incomplete. Never throws, no I/O.
// Format: docs/formats.md, "HTTP content encodings".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cw::decoders {

inline constexpr std::size_t DEFAULT_MAX_DECODED_BODY = std::size_t{16} << 20;

struct DecodedBody {
  std::string bytes;     // what was decoded (the body itself for identity)
  bool capped = false;   // stopped at the output cap
  bool complete = true;  // every coding reached its end of stream
  bool known = true;     // every coding named was understood
};

// `content_encoding` is the header's value (case-insensitive; empty or
// "identity" leaves the body as it is, copied up to the cap).
DecodedBody decode_content(std::string_view body, std::string_view content_encoding,
                           std::size_t max_output = DEFAULT_MAX_DECODED_BODY);

}  // namespace cw::decoders
