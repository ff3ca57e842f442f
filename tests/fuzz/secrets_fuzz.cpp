// Fuzzes the secret detectors: any bytes are searched without a crash, every
// reported span lies inside the text, spans never overlap and come in text
// order, and a masked value never holds more than four of the value's bytes
// plus its length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "secrets/detectors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto found = cw::secrets::find_secrets(text);
  std::size_t last_end = 0;
  for (const auto& m : found) {
    if (m.kind == nullptr || m.length == 0 || m.offset + m.length > size || m.offset < last_end) std::abort();
    last_end = m.offset + m.length;
    const std::size_t ellipsis = m.masked.find("\u2026(");
    if (ellipsis == std::string_view::npos || ellipsis > 16) std::abort();
  }
  (void)cw::secrets::redact(text);
  return 0;
}
