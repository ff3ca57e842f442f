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

// The English function words a typed sentence is made of: the Snowball
// stemmer's English stop words (less the three reflexives of more than eight
// letters, and with contractions as they read split at the apostrophe or
// typed without it), and "can", "want" and "need". A text reads as English
// when two different ones stand in it as words (runs of ASCII letters,
// compared lower-cased), wherever they stand: "how accurate are home hiv
// tests", "everyone would be better off without me".
constexpr std::array<std::string_view, 151> FUNCTION_WORDS = {
    "i"sv, "me"sv, "my"sv, "myself"sv, "we"sv, "our"sv, "ours"sv, "you"sv, "your"sv, "yours"sv, "yourself"sv,
    "he"sv, "him"sv, "his"sv, "himself"sv, "she"sv, "her"sv, "hers"sv, "herself"sv, "it"sv, "its"sv, "itself"sv,
    "they"sv, "them"sv, "their"sv, "theirs"sv, "what"sv, "which"sv, "who"sv, "whom"sv, "this"sv, "that"sv,
    "these"sv, "those"sv, "am"sv, "is"sv, "are"sv, "was"sv, "were"sv, "be"sv, "been"sv, "being"sv, "have"sv,
    "has"sv, "had"sv, "having"sv, "do"sv, "does"sv, "did"sv, "doing"sv, "would"sv, "should"sv, "could"sv, "ought"sv,
    "a"sv, "an"sv, "the"sv, "and"sv, "but"sv, "if"sv, "or"sv, "because"sv, "as"sv, "until"sv, "while"sv, "of"sv,
    "at"sv, "by"sv, "for"sv, "with"sv, "about"sv, "against"sv, "between"sv, "into"sv, "through"sv, "during"sv,
    "before"sv, "after"sv, "above"sv, "below"sv, "to"sv, "from"sv, "up"sv, "down"sv, "in"sv, "out"sv, "on"sv,
    "off"sv, "over"sv, "under"sv, "again"sv, "further"sv, "then"sv, "once"sv, "here"sv, "there"sv, "when"sv,
    "where"sv, "why"sv, "how"sv, "all"sv, "any"sv, "both"sv, "each"sv, "few"sv, "more"sv, "most"sv, "other"sv,
    "some"sv, "such"sv, "no"sv, "nor"sv, "not"sv, "only"sv, "own"sv, "same"sv, "so"sv, "than"sv, "too"sv, "very"sv,
    "can"sv, "want"sv, "need"sv, "cannot"sv, "let"sv, "im"sv, "ive"sv, "dont"sv, "cant"sv, "didnt"sv, "isnt"sv,
    "wasnt"sv, "doesnt"sv, "wont"sv, "wouldnt"sv, "couldnt"sv, "shouldnt"sv, "arent"sv, "havent"sv, "hasnt"sv,
    "don"sv, "didn"sv, "doesn"sv, "isn"sv, "wasn"sv, "aren"sv, "couldn"sv, "wouldn"sv, "shouldn"sv, "haven"sv,
    "hasn"sv,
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

bool has_two_markers(std::string_view text);  // below, shared with the ASCII path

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

// A word of at most eight bytes as one number: its bytes lower-cased, the
// first in the lowest byte, and its length in the top byte.
constexpr std::uint64_t word_key(const unsigned char* p, std::size_t len) {
  std::uint64_t key = std::uint64_t{len} << 56;
  for (std::size_t k = 0; k < len; ++k) key |= std::uint64_t{static_cast<unsigned char>(ASCII_LOWER[p[k] & 0x7F])} << (8 * k);
  return key;
}

constexpr std::size_t LONGEST_FUNCTION_WORD = 8;

// The function words' keys in an open-addressing table: a key's home slot
// is the top nine bits of its product with a large odd constant, and it
// lies there or in the next slots up to an empty one (key 0, which no word
// has). Each word's slot value is its index in FUNCTION_WORDS.
constexpr std::size_t WORD_SLOTS = 512;
constexpr std::size_t word_home(std::uint64_t key) { return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 55); }

struct WordSlot {
  std::uint64_t key = 0;
  std::uint16_t index = 0;
};

constexpr std::array<WordSlot, WORD_SLOTS> WORD_TABLE = [] {
  std::array<WordSlot, WORD_SLOTS> table{};
  for (std::size_t m = 0; m < FUNCTION_WORDS.size(); ++m) {
    const std::string_view word = FUNCTION_WORDS[m];
    std::array<unsigned char, LONGEST_FUNCTION_WORD> bytes{};
    for (std::size_t k = 0; k < word.size(); ++k) bytes[k] = static_cast<unsigned char>(word[k]);
    const std::uint64_t key = word_key(bytes.data(), word.size());
    std::size_t at = word_home(key);
    while (table[at].key != 0) at = (at + 1) % WORD_SLOTS;
    table[at] = {key, static_cast<std::uint16_t>(m)};
  }
  return table;
}();
static_assert(FUNCTION_WORDS.size() < WORD_SLOTS / 2);

// The index of the function word p[0..len), compared lower-cased, or -1.
int function_word(const unsigned char* p, std::size_t len) {
  if (len == 0 || len > LONGEST_FUNCTION_WORD) return -1;
  const std::uint64_t key = word_key(p, len);
  for (std::size_t at = word_home(key);; at = (at + 1) % WORD_SLOTS) {
    if (WORD_TABLE[at].key == key) return WORD_TABLE[at].index;
    if (WORD_TABLE[at].key == 0) return -1;
  }
}

bool is_ascii_letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Whether two different function words stand as words in the text: runs of
// ASCII letters, every other byte (a non-ASCII one too) between them.
bool words_have_two_markers(const unsigned char* p, std::size_t n) {
  int first = -1;
  for (std::size_t q = 0; q < n;) {
    if (!is_ascii_letter(p[q])) {
      ++q;
      continue;
    }
    const std::size_t start = q;
    while (q < n && is_ascii_letter(p[q])) ++q;
    const int m = function_word(p + start, q - start);
    if (m < 0 || m == first) continue;
    if (first >= 0) return true;
    first = m;
  }
  return false;
}

bool has_two_markers(std::string_view text) {
  return words_have_two_markers(reinterpret_cast<const unsigned char*>(text.data()), text.size());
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
  return words_have_two_markers(p, n);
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

std::string_view human_prompt_refusal(std::string_view text) {
  if (text.size() < MIN_PROMPT_BYTES) return "too short";
  if (rejected_head(text)) return "starts like code";
  if (too_much_markup(text)) return "markup";
  if (too_few_letters(text)) return "few letters";
  if (!has_two_markers(text)) return "few marker words";
  return {};
}

std::string truncate_for_display(std::string_view text) { return truncate_utf8(text, DISPLAY_BYTES); }

}  // namespace cw::prompt_scan
