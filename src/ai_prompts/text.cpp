// Unicode text helpers (ICU for case mapping and character properties).
#include "ai_prompts/text.h"

#include <unicode/uchar.h>
#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

#include <memory>

namespace cw::ai_prompts {

namespace {

// Lets unique_ptr release the case map with ucasemap_close.
struct CaseMapCloser {
  void operator()(UCaseMap* m) const { ucasemap_close(m); }
};

// Each thread opens its own root-locale ("") case map on first use and keeps it for the thread's
// lifetime. When opening fails the pointer is null, and lower_full then falls back to ASCII
// lowering.
UCaseMap* root_case_map() {
  thread_local std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
    UErrorCode err = U_ZERO_ERROR;
    std::unique_ptr<UCaseMap, CaseMapCloser> m(ucasemap_open("", U_FOLD_CASE_DEFAULT, &err));
    if (U_FAILURE(err)) m.reset();
    return m;
  }();
  return map.get();
}

// Decodes the code point at i (advancing i); ill-formed input yields U+FFFD
// and advances past the offending bytes.
UChar32 next_cp(std::string_view s, std::size_t& i) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
  const auto len = static_cast<std::int32_t>(s.size());
  auto pos = static_cast<std::int32_t>(i);
  UChar32 c = 0;
  // U8_NEXT sets c negative for an ill-formed sequence and still moves pos past it, so the loops
  // in this file always make progress.
  U8_NEXT(p, pos, len, c);
  i = static_cast<std::size_t>(pos);
  return c < 0 ? 0xFFFD : c;
}

}  // namespace

bool is_ascii(std::string_view s) {
  for (char ch : s)
    if (static_cast<unsigned char>(ch) >= 0x80) return false;
  return true;
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& ch : out)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return out;
}

std::string lower_full(std::string_view s) {
  if (is_ascii(s)) return ascii_lower(s);
  UCaseMap* map = root_case_map();
  // The INT32_MAX / 4 limit keeps the input and its grown buffer within the int32_t lengths ICU
  // takes; larger input is lowered as ASCII only.
  if (map == nullptr || s.size() > static_cast<std::size_t>(INT32_MAX / 4)) return ascii_lower(s);
  // Starts with 1.5 times the input plus 16 bytes. If lowering needs more, ICU reports the exact
  // length n, and the second attempt uses a buffer of that size.
  std::string out(s.size() + s.size() / 2 + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode err = U_ZERO_ERROR;
    const std::int32_t n = ucasemap_utf8ToLower(map, out.data(), static_cast<std::int32_t>(out.size()), s.data(),
                                                static_cast<std::int32_t>(s.size()), &err);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<std::size_t>(n), '\0');
      continue;
    }
    if (U_FAILURE(err)) return ascii_lower(s);
    out.resize(static_cast<std::size_t>(n));
    return out;
  }
  return ascii_lower(s);
}

std::string_view trim_unicode_space(std::string_view s, bool trim_both) {
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t next = i;
    if (!u_isUWhiteSpace(next_cp(s, next))) break;
    i = next;
  }
  s.remove_prefix(i);
  if (!trim_both) return s;
  // Walk forward remembering where the last non-space character ended.
  std::size_t end = 0;
  for (std::size_t j = 0; j < s.size();) {
    const UChar32 c = next_cp(s, j);
    // end is the byte offset just past the last non-space code point. All-space input leaves end
    // at 0, giving an empty view.
    if (!u_isUWhiteSpace(c)) end = j;
  }
  return s.substr(0, end);
}

std::string_view first_code_points(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  // Stops at the end of s, so an n larger than the code-point count returns all of s.
  for (std::size_t k = 0; k < n && i < s.size(); ++k) next_cp(s, i);
  return s.substr(0, i);
}

std::optional<std::string_view> extension_of(std::string_view name) {
  const auto dot = name.rfind('.');
  // ".bashrc" gives none, "a.tar.gz" gives "gz", and "name." gives an empty extension.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

}  // namespace cw::ai_prompts
