// The mozLz4 decoder on arbitrary bytes: never reads outside the input,
// never returns more than the cap, and a success is exactly the size field.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "decoders/mozlz4.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  constexpr std::size_t CAP = 1 << 20;
  const auto out = cw::decoders::decode_mozlz4(input, CAP);
  if (out.ok) {
    if (out.value.size() > CAP || size < 12) std::abort();
    const std::uint32_t field = static_cast<std::uint32_t>(data[8]) | (static_cast<std::uint32_t>(data[9]) << 8) |
                                (static_cast<std::uint32_t>(data[10]) << 16) | (static_cast<std::uint32_t>(data[11]) << 24);
    if (out.value.size() != field) std::abort();
  }
  return 0;
}
