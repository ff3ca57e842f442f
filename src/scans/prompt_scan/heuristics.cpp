// The human-prompt judge. Each test is cheap and they run in a fixed order;
// the expensive Unicode work happens only for non-ASCII texts.
#include "scans/prompt_scan/heuristics.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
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

constexpr std::size_t LONGEST_PREFIX =
    std::max_element(REJECTED_PREFIXES.begin(), REJECTED_PREFIXES.end(),
                     [](std::string_view a, std::string_view b) { return a.size() < b.size(); })->size();

// 1 for the bytes a rejected prefix starts with.
constexpr std::array<std::uint8_t, 256> PREFIX_FIRST_BYTES = [] {
  std::array<std::uint8_t, 256> t{};
  for (auto prefix : REJECTED_PREFIXES) t[static_cast<unsigned char>(prefix[0])] = 1;
  return t;
}();

// Eight ASCII bytes at a time (every byte below 0x80): each function gives
// 0x80 in the bytes that qualify and 0 in the others, without carries
// between bytes.
constexpr std::uint64_t BYTES_01 = 0x0101010101010101ULL;
constexpr std::uint64_t BYTES_7F = 0x7F7F7F7F7F7F7F7FULL;
constexpr std::uint64_t BYTES_80 = 0x8080808080808080ULL;

std::uint64_t byte_is(std::uint64_t w, unsigned char c) {
  const std::uint64_t x = w ^ (BYTES_01 * c);
  return ~(((x & BYTES_7F) + BYTES_7F) | x | BYTES_7F);
}

std::uint64_t letter_or_space_bytes(std::uint64_t w) {
  const std::uint64_t folded = w | (BYTES_01 * 0x20);                   // 'A'..'Z' onto 'a'..'z'
  const std::uint64_t from_a = folded + BYTES_01 * (0x80 - 'a');         // high bit: folded >= 'a'
  const std::uint64_t past_z = folded + BYTES_01 * (0x80 - ('z' + 1));   // high bit: folded > 'z'
  return ((from_a & ~past_z) & BYTES_80) | byte_is(w, ' ');
}

std::size_t count_flagged_bytes(std::uint64_t flags) { return static_cast<std::size_t>(((flags >> 7) * BYTES_01) >> 56); }

// The ASCII white space characters (those with the Unicode White_Space property).
bool is_ascii_space(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// The marker words that stand between two spaces (" the " ... " in ") as
// bits 0..24 of a marker set; "the " and "i " are the last two bits.
constexpr std::size_t WORD_MARKERS = MARKERS.size() - 2;
constexpr std::uint32_t THE_BIT = std::uint32_t{1} << WORD_MARKERS;
constexpr std::uint32_t I_BIT = std::uint32_t{1} << (WORD_MARKERS + 1);
constexpr std::size_t LONGEST_WORD_MARKER = 4;
static_assert(MARKERS[WORD_MARKERS] == "the " && MARKERS[WORD_MARKERS + 1] == "i ");

// A word of at most eight bytes as one number: its bytes lower-cased, the
// first in the lowest byte, and its length in the top byte.
constexpr std::uint64_t word_key(const unsigned char* p, std::size_t len) {
  std::uint64_t key = std::uint64_t{len} << 56;
  for (std::size_t k = 0; k < len; ++k) key |= std::uint64_t{static_cast<unsigned char>(ASCII_LOWER[p[k] & 0x7F])} << (8 * k);
  return key;
}

// The keys of the words inside the markers " word ".
constexpr std::array<std::uint64_t, WORD_MARKERS> WORD_MARKER_KEYS = [] {
  std::array<std::uint64_t, WORD_MARKERS> keys{};
  for (std::size_t m = 0; m < WORD_MARKERS; ++m) {
    const std::string_view word = MARKERS[m].substr(1, MARKERS[m].size() - 2);
    std::array<unsigned char, LONGEST_WORD_MARKER> bytes{};
    for (std::size_t k = 0; k < word.size(); ++k) bytes[k] = static_cast<unsigned char>(word[k]);
    keys[m] = word_key(bytes.data(), word.size());
  }
  return keys;
}();

// The word keys in an open-addressing table of 64 slots: a key's home slot
// is the top six bits of its product with a large odd constant, and it lies
// there or in the next slots up to an empty one (key 0, which no word has).
constexpr std::size_t MARKER_SLOTS = 64;
constexpr std::size_t marker_home(std::uint64_t key) { return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 58); }

struct MarkerSlot {
  std::uint64_t key = 0;
  std::uint32_t bit = 0;
};

constexpr std::array<MarkerSlot, MARKER_SLOTS> MARKER_TABLE = [] {
  std::array<MarkerSlot, MARKER_SLOTS> table{};
  for (std::size_t m = 0; m < WORD_MARKERS; ++m) {
    std::size_t at = marker_home(WORD_MARKER_KEYS[m]);
    while (table[at].key != 0) at = (at + 1) % MARKER_SLOTS;
    table[at] = {WORD_MARKER_KEYS[m], std::uint32_t{1} << m};
  }
  return table;
}();

// The bit of the marker " word " for the word p[0..len), compared lower-cased.
std::uint32_t word_marker_bit(const unsigned char* p, std::size_t len) {
  if (len == 0 || len > LONGEST_WORD_MARKER) return 0;
  const std::uint64_t key = word_key(p, len);
  for (std::size_t at = marker_home(key);; at = (at + 1) % MARKER_SLOTS) {
    if (MARKER_TABLE[at].key == key) return MARKER_TABLE[at].bit;
    if (MARKER_TABLE[at].key == 0) return 0;
  }
}

// Whether at least two markers occur in the ASCII text, compared
// lower-cased, found in one pass over its spaces: every marker ends in a space, a marker " word "
// is a word with a space on both sides, and "the " and "i " are the last
// bytes before a space.
bool ascii_has_two_markers(const unsigned char* p, std::size_t n) {
  std::uint32_t found = 0;
  bool after_space = false;
  std::size_t word_start = 0;
  for (std::size_t q = 0; q < n; ++q) {
    if (p[q] != ' ') continue;
    if (q >= 1 && ASCII_LOWER[p[q - 1]] == 'i') found |= I_BIT;
    if (q >= 3 && ASCII_LOWER[p[q - 3]] == 't' && ASCII_LOWER[p[q - 2]] == 'h' && ASCII_LOWER[p[q - 1]] == 'e')
      found |= THE_BIT;
    if (after_space) found |= word_marker_bit(p + word_start, q - word_start);
    if ((found & (found - 1)) != 0) return true;  // two markers or more
    after_space = true;
    word_start = q + 1;
  }
  return false;
}

// The same tests for a pure-ASCII text in one pass over its bytes and one
// over its spaces, without lower-casing a copy.
bool ascii_looks_like_human_prompt(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();

  std::size_t s = 0;
  while (s < n && is_ascii_space(p[s])) ++s;
  // Only the head's first LONGEST_PREFIX bytes can meet a prefix.
  const std::size_t head_len = std::min({HEAD_CHARS, LONGEST_PREFIX, n - s});
  if (head_len > 0 && PREFIX_FIRST_BYTES[ASCII_LOWER[p[s]]]) {
    std::array<char, LONGEST_PREFIX> head{};
    for (std::size_t k = 0; k < head_len; ++k) head[k] = ASCII_LOWER[p[s + k]];
    for (auto prefix : REJECTED_PREFIXES) {
      // Compared byte by byte: the prefixes are a few bytes long.
      bool same = prefix.size() <= head_len;
      for (std::size_t k = 0; same && k < prefix.size(); ++k) same = head[k] == prefix[k];
      if (same) return false;
    }
  }

  // Letters and spaces eight bytes at a time; the markup characters are
  // only counted one by one when the text holds any.
  std::size_t letters = 0;
  std::uint64_t markup = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    letters += count_flagged_bytes(letter_or_space_bytes(w));
    markup |= byte_is(w, '`') | byte_is(w, '{') | byte_is(w, '<') | byte_is(w, '"');
  }
  for (; i < n; ++i) {
    letters += ASCII_LETTER_OR_SPACE[p[i]];
    markup |= p[i] == '`' || p[i] == '{' || p[i] == '<' || p[i] == '"';
  }
  std::size_t closing_tags = 0, json = 0, backticks = 0, braces = 0;
  for (std::size_t k = 0; markup != 0 && k < n; ++k) {
    switch (p[k]) {
      case '`': ++backticks; break;
      case '{': ++braces; break;
      case '<': closing_tags += k + 1 < n && p[k + 1] == '/'; break;
      case '"':
        // None of the three patterns can overlap itself, so plain
        // occurrence counts are the non-overlapping counts.
        if (k + 1 < n && p[k + 1] == ':') json += 1 + (k + 2 < n && p[k + 2] == '[');
        else if (k + 1 < n && p[k + 1] == '}') ++json;
        break;
      default: break;
    }
  }
  if (backticks > 5 || closing_tags > 1 || json > 3 || braces > 4) return false;
  if (static_cast<float>(letters) / static_cast<float>(n) < MIN_LETTER_RATIO) return false;
  return ascii_has_two_markers(p, n);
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
