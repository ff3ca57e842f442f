// Percent-encoding, percent-decoding and UTF-8 repair for the URL parser.
#include "url/percent.h"

#include "url/url.h"

#include <cstring>

namespace cw::url::detail {

void append_percent_encoded(std::string_view in, EncodeSet set, std::string& out) {
  const char* s = in.data();
  const std::size_t n = in.size();
  std::size_t run = 0;  // start of the pending run of bytes that stay as they are
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (!in_encode_set(c, set)) continue;
    out.append(s + run, i - run);
    append_percent_byte(c, out);
    run = i + 1;
  }
  out.append(s + run, n - run);
}

void append_percent_decoded(std::string_view in, std::string& out) {
  const std::size_t n = in.size();
  std::size_t i = 0;
  while (i < n) {
    const std::size_t pct = in.find('%', i);
    if (pct == std::string_view::npos) {
      out.append(in.data() + i, n - i);
      break;
    }
    out.append(in.data() + i, pct - i);
    if (pct + 2 < n && is_ascii_hex(in[pct + 1]) && is_ascii_hex(in[pct + 2])) {
      out.push_back(static_cast<char>(hex_value(in[pct + 1]) * 16 + hex_value(in[pct + 2])));
      i = pct + 3;
    } else {
      out.push_back('%');
      i = pct + 1;
    }
  }
}


bool has_non_ascii(std::string_view in) {
  const char* s = in.data();
  const std::size_t n = in.size();
  std::size_t i = 0;
  std::uint64_t bits = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, s + i, 8);
    bits |= word;
  }
  for (; i < n; ++i) bits |= static_cast<unsigned char>(s[i]);
  return (bits & 0x8080808080808080ULL) != 0;
}


}  // namespace cw::url::detail

namespace cw::url {

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  detail::append_percent_decoded(text, out);
  return out;
}

}  // namespace cw::url
