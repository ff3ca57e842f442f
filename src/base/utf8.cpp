/*
 * Checks and repairs UTF-8: utf8_sequence judges one sequence from its lead byte and the range
 * each later byte may take, and both walks step over ASCII bytes themselves, calling it only for
 * higher ones. Repair copies each valid run unchanged and writes one U+FFFD for each maximal
 * invalid subpart, so valid input comes back byte for byte.
 */
#include "base/utf8.h"

#include <cstddef>

namespace cw {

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
    // Only the second byte is narrowed: E0 needs A0..BF and F0 needs 90..BF (no overlongs), ED
    // needs 80..9F (no surrogates), and F4 needs 80..8F (nothing above U+10FFFF).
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
  // Example: E2 82 41 stops at k = 2 on 0x41, so bad = 2 and 0x41 is read afresh; input that ends
  // in mid-sequence stops the same way.
  if (k > need) return need + 1;
  *bad = k;
  return 0;
}

}  // namespace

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

std::string sanitize_utf8(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  append_utf8_repaired(in, out);
  return out;
}

}  // namespace cw
