// Percent-encoding, percent-decoding and UTF-8 repair for the URL parser.
#include "url/percent.h"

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

namespace {

// Length of the valid UTF-8 sequence starting at s[i], or 0 when the bytes
// there do not start one. `*bad` receives the length of the maximal invalid
// subpart (at least 1) when 0 is returned.
std::size_t utf8_sequence(const unsigned char* s, std::size_t n, std::size_t i, std::size_t* bad) {
  const unsigned char b = s[i];
  if (b < 0x80) return 1;
  std::size_t need;
  unsigned char lower = 0x80, upper = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2;
    if (b == 0xE0) lower = 0xA0;
    if (b == 0xED) upper = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3;
    if (b == 0xF0) lower = 0x90;
    if (b == 0xF4) upper = 0x8F;
  } else {
    *bad = 1;
    return 0;
  }
  std::size_t k = 1;
  for (; k <= need; ++k) {
    if (i + k >= n) break;
    const unsigned char c = s[i + k];
    if (c < lower || c > upper) break;
    lower = 0x80;
    upper = 0xBF;
  }
  if (k > need) return need + 1;
  *bad = k;
  return 0;
}

}  // namespace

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

bool is_valid_utf8(std::string_view in) {
  const auto* s = reinterpret_cast<const unsigned char*>(in.data());
  const std::size_t n = in.size();
  std::size_t i = 0;
  while (i < n) {
    if (s[i] < 0x80) {
      ++i;
      continue;
    }
    std::size_t bad = 0;
    const std::size_t len = utf8_sequence(s, n, i, &bad);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

void append_utf8_repaired(std::string_view in, std::string& out) {
  const auto* s = reinterpret_cast<const unsigned char*>(in.data());
  const std::size_t n = in.size();
  std::size_t i = 0;
  std::size_t run = 0;
  while (i < n) {
    if (s[i] < 0x80) {
      ++i;
      continue;
    }
    std::size_t bad = 0;
    const std::size_t len = utf8_sequence(s, n, i, &bad);
    if (len != 0) {
      i += len;
      continue;
    }
    out.append(in.data() + run, i - run);
    out.append("\xEF\xBF\xBD");
    i += bad;
    run = i;
  }
  out.append(in.data() + run, n - run);
}

}  // namespace cw::url::detail
