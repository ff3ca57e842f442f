// Firefox's site-storage decoders on arbitrary bytes: Snappy (raw or framed)
// within its cap, and the structured-clone string reader within its count.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "decoders/firefox_storage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  constexpr std::size_t CAP = 1 << 20;
  const auto out = cw::decoders::snappy_uncompress_any(input, CAP);
  if (out.ok && out.value.size() > CAP) std::abort();
  if (cw::decoders::spidermonkey_clone_strings(input, 64).size() > 64) std::abort();
  if (out.ok) cw::decoders::spidermonkey_clone_strings(out.value, 64);
  return 0;
}
