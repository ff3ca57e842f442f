/*
 * Decodes Firefox site-storage values: Snappy data in raw or framed form, local-storage values by
 * their compression type, and the string words of a SpiderMonkey structured clone.
 * snappy_uncompress_any looks for the framed stream header and either hands the whole input to
 * raw_uncompress or walks the framed chunks, decompressing each through raw_uncompress against
 * whatever room is left under the cap. firefox_local_storage_value chooses between a plain copy
 * and that path. spidermonkey_clone_strings expects input that is already uncompressed and steps
 * through it 8 bytes at a time with a ByteReader.
 */
#include "decoders/firefox_storage.h"

#include <snappy.h>

#include "decoders/byte_reader.h"
#include "decoders/string_encodings.h"

namespace cw::decoders {

namespace {

constexpr std::string_view FRAMED_MAGIC{"\xff\x06\x00\x00sNaPpY", 10};
constexpr std::uint32_t SCTAG_STRING = 0xFFFF0004u;

// The length claimed in the Snappy preamble is checked against the cap before any buffer is
// allocated, so a huge claimed size fails without allocating it.
Result<std::string> raw_uncompress(std::string_view bytes, std::size_t max_bytes) {
  std::size_t len = 0;
  if (!snappy::GetUncompressedLength(bytes.data(), bytes.size(), &len)) return failure("not Snappy data");
  if (len > max_bytes) return failure("Snappy data larger than the cap");
  std::string out(len, '\0');
  if (!snappy::RawUncompress(bytes.data(), bytes.size(), out.data())) return failure("damaged Snappy data");
  return out;
}

}  // namespace

Result<std::string> snappy_uncompress_any(std::string_view bytes, std::size_t max_bytes) {
  // Input that lacks the framed stream header is treated as a single raw block.
  if (!bytes.starts_with(FRAMED_MAGIC)) return raw_uncompress(bytes, max_bytes);
  std::string out;
  ByteReader r(bytes.substr(FRAMED_MAGIC.size()));
  while (!r.done()) {
    const auto type = r.u8();
    // A chunk header is one type byte and a 3-byte little-endian length: for example, bytes 0x10
    // 0x00 0x01 give 0x10 | 0x01 << 16 = 65552.
    const auto b0 = r.u8(), b1 = r.u8(), b2 = r.u8();
    if (!type || !b0 || !b1 || !b2) return failure("Snappy frame cut short");
    const std::uint32_t len = *b0 | (std::uint32_t{*b1} << 8) | (std::uint32_t{*b2} << 16);
    const auto chunk = r.bytes(len);
    if (!chunk) return failure("Snappy frame cut short");
    // Type 0 is compressed and type 1 is stored as is. Both begin with 4 checksum bytes, which are
    // stepped over.
    if (*type == 0x00 || *type == 0x01) {
      if (chunk->size() < 4) return failure("damaged Snappy frame");
      const std::string_view data = chunk->substr(4);  // after the masked CRC-32C
      if (*type == 0x00) {
        // Every append stays within max_bytes, so `max_bytes - out.size()` cannot wrap around.
        auto part = raw_uncompress(data, max_bytes - out.size());
        if (!part.ok) return part;
        out += part.value;
      } else {
        if (data.size() > max_bytes - out.size()) return failure("Snappy data larger than the cap");
        out += data;
      }
    } else if (*type == 0xff) {
      // A repeated stream identifier chunk must carry the same identifier, so streams joined end
      // to end still decode.
      if (*chunk != FRAMED_MAGIC.substr(4)) return failure("damaged Snappy frame");
    } else if (*type < 0x80) {
      return failure("unknown Snappy frame");
    }
  }
  return out;
}

Result<std::string> firefox_local_storage_value(std::string_view stored, std::int64_t compression_type) {
  if (compression_type == 0) return std::string(stored);
  if (compression_type == 1) return snappy_uncompress_any(stored);
  return failure("unknown compression type");
}

std::vector<std::string> spidermonkey_clone_strings(std::string_view clone, std::size_t max_strings) {
  std::vector<std::string> out;
  ByteReader r(clone);
  // The loop requires 8 bytes, so both 32-bit reads below always have a value. Word pairs whose
  // tag is not the string tag are skipped.
  while (r.remaining() >= 8 && out.size() < max_strings) {
    const std::uint32_t data = *r.fixed32();
    const std::uint32_t tag = *r.fixed32();
    if (tag != SCTAG_STRING) continue;
    const bool latin1 = (data & 0x80000000u) != 0;
    const std::uint64_t chars = data & 0x7FFFFFFFu;
    // For example, data 0x80000005 is 5 Latin-1 bytes, and data 5 is 5 UTF-16 characters, which is
    // 10 bytes.
    const std::uint64_t size = latin1 ? chars : chars * 2;
    const auto text = r.bytes(size);
    // A length running past the end stops the walk, and the strings found so far are kept.
    if (!text) break;
    out.push_back(latin1 ? latin1_to_utf8(*text) : utf16le_to_utf8(*text));
    // The characters are padded to a multiple of 8: 5 bytes skip 3, 10 skip 6, 16 skip 0. The skip
    // is clamped to what is left, so a final string without padding still counts.
    r.skip(std::min<std::uint64_t>((8 - size % 8) % 8, r.remaining()));
  }
  return out;
}

}  // namespace cw::decoders
