// The SNSS decoder on arbitrary bytes, as both kinds of session file: never
// reads outside the input and keeps within its limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "decoders/snss.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  cw::decoders::SnssLimits limits;
  limits.max_commands = 4096;
  limits.max_texts_per_entry = 16;
  for (auto kind : {cw::decoders::SnssKind::Session, cw::decoders::SnssKind::Tabs}) {
    const auto out = cw::decoders::decode_snss(input, kind, limits);
    if (!out.ok) continue;
    if (out.value.commands > limits.max_commands || out.value.navigations.size() > out.value.commands) std::abort();
    for (const auto& nav : out.value.navigations)
      if (nav.page_texts.size() > limits.max_texts_per_entry || nav.url.size() > size) std::abort();
  }
  return 0;
}
