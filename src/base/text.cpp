// UTF-8 repair, case mapping (ICU for everything beyond ASCII), trims,
// truncation and terminal-safe text. Pure functions over their arguments.
#include "base/text.h"

#include <unicode/casemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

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

// The start of the next maximal invalid subpart at or after i (n when there
// is none); `*bad` receives its length.
std::size_t next_invalid(const unsigned char* s, std::size_t n, std::size_t i, std::size_t* bad) {
  while (i < n) {
    if (s[i] < 0x80) {
      ++i;
      continue;
    }
    const std::size_t len = utf8_sequence(s, n, i, bad);
    if (len == 0) return i;
    i += len;
  }
  return n;
}

}  // namespace

bool is_valid_utf8(std::string_view in) {
  std::size_t bad = 0;
  return next_invalid(reinterpret_cast<const unsigned char*>(in.data()), in.size(), 0, &bad) == in.size();
}

void append_utf8_repaired(std::string_view in, std::string& out) {
  const auto* s = reinterpret_cast<const unsigned char*>(in.data());
  const std::size_t n = in.size();
  std::size_t run = 0;
  for (;;) {
    std::size_t bad = 0;
    const std::size_t at = next_invalid(s, n, run, &bad);
    out.append(in.data() + run, at - run);
    if (at == n) return;
    out.append("\xEF\xBF\xBD");
    run = at + bad;
  }
}

std::string sanitize_utf8(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  append_utf8_repaired(in, out);
  return out;
}

namespace {

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Decodes the code point at i (advancing i); ill-formed input yields U+FFFD
// and advances past the offending bytes.
UChar32 next_cp(std::string_view s, std::size_t& i) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
  const auto len = static_cast<std::int32_t>(std::min<std::size_t>(s.size(), INT32_MAX));
  auto pos = static_cast<std::int32_t>(i);
  UChar32 c = 0;
  U8_NEXT(p, pos, len, c);
  i = static_cast<std::size_t>(pos);
  return c < 0 ? 0xFFFD : c;
}

}  // namespace

bool is_ascii(std::string_view s) {
  // Eight bytes at a time: any high bit set means a byte of 0x80 or above.
  std::size_t i = 0;
  std::uint64_t high = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    high |= w;
  }
  if ((high & 0x8080808080808080ULL) != 0) return false;
  for (; i < s.size(); ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  return true;
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& ch : out) ch = lower_ascii(ch);
  return out;
}

bool equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
  return true;
}

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && equal_nocase(s.substr(0, prefix.size()), prefix);
}

std::string ascii_upper(std::string_view s) {
  std::string out(s);
  for (char& ch : out) ch = upper_ascii(ch);
  return out;
}

std::string lower_full(std::string_view text) {
  std::string out(text);
  std::size_t first_non_ascii = out.size();
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (static_cast<unsigned char>(out[i]) >= 0x80) {
      first_non_ascii = i;
      break;
    }
    out[i] = lower_ascii(out[i]);
  }
  if (first_non_ascii == out.size()) return out;

  // The ASCII text before the last space ahead of the first non-ASCII byte is
  // done; ICU maps the rest. A space is neither cased nor case-ignorable, so
  // cutting there keeps the context of context-sensitive mappings (final
  // sigma). Root locale ("").
  const auto space = out.rfind(' ', first_non_ascii);
  const std::size_t cut = space == std::string::npos ? 0 : space;
  const std::string_view rest = text.substr(cut);
  // Too long for ICU's 32-bit lengths: ASCII letters only.
  if (rest.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 2)) return ascii_lower(text);
  const auto in_len = static_cast<std::int32_t>(rest.size());
  std::int32_t capacity = in_len + in_len / 2 + 16;
  for (int attempt = 0; attempt < 2; ++attempt) {
    out.resize(cut + static_cast<std::size_t>(capacity));
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t n =
        icu::CaseMap::utf8ToLower("", 0, rest.data(), in_len, out.data() + cut, capacity, nullptr, status);
    if (U_SUCCESS(status)) {
      out.resize(cut + static_cast<std::size_t>(n));
      return out;
    }
    if (status != U_BUFFER_OVERFLOW_ERROR) break;
    capacity = n;
  }
  return ascii_lower(text);
}

std::string_view trim_ascii(std::string_view s) {
  while (!s.empty() && is_ascii_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_ascii_space(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view trim_unicode_start(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t next = i;
    if (!u_isUWhiteSpace(next_cp(s, next))) break;
    i = next;
  }
  return s.substr(i);
}

std::string_view trim_unicode(std::string_view s) {
  s = trim_unicode_start(s);
  // Walk forward remembering where the last non-space character ended.
  std::size_t end = 0;
  for (std::size_t j = 0; j < s.size();) {
    if (!u_isUWhiteSpace(next_cp(s, j))) end = j;
  }
  return s.substr(0, end);
}

std::string_view first_code_points(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < n && i < s.size(); ++k) next_cp(s, i);
  return s.substr(0, i);
}

std::string truncate_utf8(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return std::string(text);
  std::size_t cut = max_bytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  std::string out(text.substr(0, cut));
  out += "\u2026";
  return out;
}

std::string terminal_safe(std::string_view text, std::size_t max_chars) {
  const std::string s = sanitize_utf8(text);
  std::string out;
  out.reserve(s.size());
  std::size_t chars = 0;
  for (std::size_t i = 0; i < s.size();) {
    if (chars == max_chars) {
      out += "\u2026";
      break;
    }
    const std::size_t start = i;
    const UChar32 c = next_cp(s, i);
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) out += ' ';
    else out.append(s, start, i - start);
    ++chars;
  }
  return out;
}

std::string utc_date(std::int64_t unix_seconds) {
  // Days since 1970-01-01 to a proleptic Gregorian date (civil_from_days).
  std::int64_t days = unix_seconds / 86400;
  if (unix_seconds % 86400 < 0) --days;
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  char buf[64];
  if (year < 0)
    std::snprintf(buf, sizeof buf, "-%04lld-%02lld-%02lld", static_cast<long long>(-year),
                  static_cast<long long>(month), static_cast<long long>(day));
  else
    std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld", static_cast<long long>(year),
                  static_cast<long long>(month), static_cast<long long>(day));
  return buf;
}

std::string grouped(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace cw
