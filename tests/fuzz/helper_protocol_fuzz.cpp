// The helper's side of the line protocol on arbitrary lines: the request
// decoder never fails, and an answer encoded for any decoded request is one
// line of valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "protocol.h"  // sidecar/

namespace {
bool valid_single_line_utf8(std::string_view s) {
  // Strict UTF-8 check without the application's libraries (the helper links none).
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == '\n') return false;
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const auto request = cw::classifier::decode_request(line);
  if (!request) return 0;
  cw::classifier::ClassifyResponse answer;
  answer.id = request->id;
  answer.category = request->prompt;
  answer.reason = request->prompt;
  if (!valid_single_line_utf8(cw::classifier::encode_response(answer))) std::abort();
  return 0;
}
