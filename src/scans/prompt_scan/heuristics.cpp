// The human-prompt judge. Each test is cheap and they run in a fixed order;
// the expensive Unicode work happens only for non-ASCII texts.
#include "scans/prompt_scan/heuristics.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "base/text.h"

namespace cw::prompt_scan {

namespace {

using namespace std::string_view_literals;

constexpr std::array<std::string_view, 30> REJECTED_PREFIXES = {
    // transcript and markup tags
    "<observed"sv, "<summary"sv, "<observation"sv, "<task"sv, "<?xml"sv,
    // JSON
    "{"sv, "[{"sv, "[\""sv,
    // shell commands
    "bash "sv, "cd "sv, "ls "sv, "wc "sv, "grep "sv, "find "sv, "git "sv, "npm "sv, "cargo "sv, "echo "sv,
    "cat "sv, "sudo "sv, "rm "sv, "mv "sv,
    // code
    "function "sv, "const "sv, "let "sv, "var "sv, "import "sv,
    // separators and headings
    "--- "sv, "==="sv, "##"sv,
};

constexpr std::array<std::string_view, 27> MARKERS = {
    " the "sv, " and "sv, " is "sv,  " you "sv, " i "sv,    " to "sv,   " a "sv,   " of "sv,  " for "sv,
    " my "sv,  " how "sv, " what "sv, " can "sv, " do "sv,   " want "sv, " need "sv, " have "sv, " was "sv,
    " are "sv, " me "sv,  " your "sv, " it "sv,  " not "sv,  " on "sv,   " in "sv,   "the "sv,  "i "sv,
};

constexpr std::size_t HEAD_CHARS = 40;
constexpr float MIN_LETTER_RATIO = 0.55f;

std::size_t count_of(std::string_view text, std::string_view pattern) {
  std::size_t n = 0;
  for (auto pos = text.find(pattern); pos != std::string_view::npos; pos = text.find(pattern, pos + pattern.size()))
    ++n;
  return n;
}

std::size_t count_char(std::string_view text, char c) {
  std::size_t n = 0;
  for (char ch : text) n += ch == c ? 1 : 0;
  return n;
}

bool rejected_head(std::string_view text) {
  const std::string head = lower_full(first_code_points(trim_unicode_start(text), HEAD_CHARS));
  for (auto prefix : REJECTED_PREFIXES)
    if (std::string_view(head).starts_with(prefix)) return true;
  return false;
}

bool too_much_markup(std::string_view text) {
  const std::size_t closing_tags = count_of(text, "</");
  const std::size_t json = count_of(text, "\":") + count_of(text, "\"}") + count_of(text, "\":[");
  const std::size_t backticks = count_char(text, '`');
  const std::size_t braces = count_char(text, '{');
  return backticks > 5 || closing_tags > 1 || json > 3 || braces > 4;
}

bool is_letter_or_space(UChar32 c) {
  if (c == ' ' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  return c >= 0xAA && u_hasBinaryProperty(c, UCHAR_ALPHABETIC);
}

bool too_few_letters(std::string_view text) {
  std::uint64_t chars = 0;
  std::uint64_t letters = 0;
  if (is_ascii(text)) {
    chars = text.size();
    for (char ch : text) letters += is_letter_or_space(static_cast<unsigned char>(ch)) ? 1 : 0;
  } else {
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto len = static_cast<std::int64_t>(text.size());
    for (std::int64_t i = 0; i < len;) {
      UChar32 c = 0;
      U8_NEXT(p, i, len, c);
      ++chars;
      letters += c >= 0 && is_letter_or_space(c) ? 1 : 0;
    }
  }
  const float ratio = static_cast<float>(letters) / static_cast<float>(chars);
  return ratio < MIN_LETTER_RATIO;
}

bool has_two_markers(std::string_view text) {
  const std::string lowered = lower_full(text);
  const std::string_view hay(lowered);
  int found = 0;
  for (auto marker : MARKERS)
    if (hay.find(marker) != std::string_view::npos && ++found >= 2) return true;
  return false;
}

// ASCII bytes: lower case, and 1 for letters and the space.
constexpr std::array<char, 128> ASCII_LOWER = [] {
  std::array<char, 128> t{};
  for (int c = 0; c < 128; ++c) t[static_cast<std::size_t>(c)] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return t;
}();
constexpr std::array<std::uint8_t, 128> ASCII_LETTER_OR_SPACE = [] {
  std::array<std::uint8_t, 128> t{};
  for (int c = 0; c < 128; ++c) t[static_cast<std::size_t>(c)] = (c == ' ' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
  return t;
}();

// The ASCII white space characters (those with the Unicode White_Space property).
bool is_ascii_space(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// The same tests for a pure-ASCII text in one pass over its bytes, lower-
// casing into a buffer that is kept between calls (no allocation once warm).
bool ascii_looks_like_human_prompt(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();

  std::size_t s = 0;
  while (s < n && is_ascii_space(p[s])) ++s;
  std::array<char, HEAD_CHARS> head{};
  const std::size_t head_len = std::min(HEAD_CHARS, n - s);
  for (std::size_t k = 0; k < head_len; ++k) head[k] = ASCII_LOWER[p[s + k]];
  const std::string_view head_view(head.data(), head_len);
  for (auto prefix : REJECTED_PREFIXES)
    if (head_view.starts_with(prefix)) return false;

  // Texts up to this size reuse one buffer per thread; longer ones (rare:
  // whole stored documents) get their own, so the buffer stays small.
  constexpr std::size_t KEPT_BUFFER_BYTES = 64 * 1024;
  thread_local std::string kept;
  std::string own;
  std::string& lowered = n <= KEPT_BUFFER_BYTES ? kept : own;
  lowered.resize(n);
  std::size_t closing_tags = 0, json = 0, backticks = 0, braces = 0, letters = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = p[i];
    lowered[i] = ASCII_LOWER[c];
    letters += ASCII_LETTER_OR_SPACE[c];
    switch (c) {
      case '`': ++backticks; break;
      case '{': ++braces; break;
      case '<': closing_tags += i + 1 < n && p[i + 1] == '/'; break;
      case '"':
        // None of the three patterns can overlap itself, so plain
        // occurrence counts are the non-overlapping counts.
        if (i + 1 < n && p[i + 1] == ':') json += 1 + (i + 2 < n && p[i + 2] == '[');
        else if (i + 1 < n && p[i + 1] == '}') ++json;
        break;
      default: break;
    }
  }
  if (backticks > 5 || closing_tags > 1 || json > 3 || braces > 4) return false;
  if (static_cast<float>(letters) / static_cast<float>(n) < MIN_LETTER_RATIO) return false;

  const std::string_view hay(lowered);
  int found = 0;
  for (auto marker : MARKERS)
    if (hay.find(marker) != std::string_view::npos && ++found >= 2) return true;
  return false;
}

}  // namespace

bool looks_like_human_prompt(std::string_view text) {
  if (text.size() < MIN_PROMPT_BYTES) return false;
  if (is_ascii(text)) return ascii_looks_like_human_prompt(text);
  if (rejected_head(text)) return false;
  if (too_much_markup(text)) return false;
  if (too_few_letters(text)) return false;
  return has_two_markers(text);
}

std::string truncate_for_display(std::string_view text) { return truncate_utf8(text, DISPLAY_BYTES); }

}  // namespace cw::prompt_scan
