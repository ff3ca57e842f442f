// Undoing content codings on arbitrary bodies: the first byte picks the
// header value, the rest is the body. Output never passes the cap, identity
// copies the body, and nothing fails on damaged or hostile streams.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "decoders/content_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cw::decoders;
  if (size == 0) return 0;
  constexpr std::array<std::string_view, 10> CODINGS = {
      "", "identity", "gzip", "deflate", "br", "zstd", "GZip, br", "br, gzip", "x-unknown", "zstd, deflate"};
  const std::string_view coding = CODINGS[data[0] % CODINGS.size()];
  const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
  constexpr std::size_t CAP = std::size_t{1} << 20;
  const DecodedBody out = decode_content(body, coding, CAP);
  if (out.bytes.size() > CAP) std::abort();
  if (coding.empty() || coding == "identity") {
    if (out.bytes != body.substr(0, CAP) || !out.known) std::abort();
  }
  if (coding == "x-unknown" && out.known) std::abort();
  return 0;
}
