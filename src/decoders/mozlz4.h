// Firefox's "mozLz4" files (the session store "sessionstore.jsonlz4" and its
// backups, search.json.mozlz4, ...): the 8-byte magic "mozLz40\0", the
// uncompressed size as a little-endian u32, then one LZ4 block. Decoding and
// encoding (liblz4); bounded by the output cap, never reads outside the buffer. See
// docs/formats.md, "mozLz4".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.h"

namespace cw::decoders {

inline constexpr std::string_view MOZLZ4_MAGIC{"mozLz40\0", 8};
// Session stores are a few megabytes even with hundreds of tabs.
inline constexpr std::size_t MOZLZ4_MAX_OUTPUT = std::size_t{64} << 20;

// The uncompressed bytes. Fails when the magic is missing, the size field
// is above `max_output`, or the block does not decode to exactly that size
// (a size field that lies, a truncated or damaged block).
Result<std::string> decode_mozlz4(std::string_view bytes, std::size_t max_output = MOZLZ4_MAX_OUTPUT);

// The mozLz4 file of `text` (the erase writes a session store back); fails
// above the cap.
Result<std::string> encode_mozlz4(std::string_view text);

}  // namespace cw::decoders
