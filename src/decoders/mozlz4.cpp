#include "decoders/mozlz4.h"

#include <lz4.h>

#include <algorithm>
#include <limits>

#include "decoders/byte_reader.h"

namespace cw::decoders {

Result<std::string> decode_mozlz4(std::string_view bytes, std::size_t max_output) {
  constexpr std::size_t HEADER = 12;
  if (bytes.size() < HEADER || bytes.substr(0, MOZLZ4_MAGIC.size()) != MOZLZ4_MAGIC)
    return failure("not a mozLz4 file");
  const std::uint32_t size = load_le32(bytes, MOZLZ4_MAGIC.size());
  if (size > max_output) return failure("mozLz4 size field above the cap");
  const std::string_view block = bytes.substr(HEADER);
  if (block.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return failure("mozLz4 block too large");
  std::string out(size, '\0');
  const int n = LZ4_decompress_safe(block.data(), out.data(), static_cast<int>(block.size()), static_cast<int>(size));
  if (n < 0 || static_cast<std::uint32_t>(n) != size) return failure("mozLz4 block damaged or its size field wrong");
  return out;
}

Result<std::string> encode_mozlz4(std::string_view text) {
  if (text.size() > MOZLZ4_MAX_OUTPUT) return failure("text larger than a mozLz4 file holds here");
  const int size = static_cast<int>(text.size());
  std::string out(MOZLZ4_MAGIC);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((static_cast<std::uint32_t>(size) >> (8 * i)) & 0xFF));
  std::string block(static_cast<std::size_t>(LZ4_compressBound(size)), '\0');
  const int n = LZ4_compress_default(text.data(), block.data(), size, static_cast<int>(block.size()));
  if (n <= 0 && size > 0) return failure("LZ4 compression failed");
  block.resize(static_cast<std::size_t>(std::max(n, 0)));
  return out + block;
}

}  // namespace cw::decoders
