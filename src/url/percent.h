// Percent-encoding and -decoding for the URL parser: the encode sets, byte
// encoding and decoding, and UTF-8 repair of byte strings (invalid sequences
// become U+FFFD, one per maximal invalid subpart, as browsers decode).
#pragma once

#include "base/text.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace cw::url::detail {

// Each set is one bit; a byte is encoded when its bit is set in the table.
enum EncodeSet : std::uint8_t {
  kC0ControlSet = 1 << 0,
  kFragmentSet = 1 << 1,
  kQuerySet = 1 << 2,
  kSpecialQuerySet = 1 << 3,
  kPathSet = 1 << 4,
  kUserinfoSet = 1 << 5,
  kComponentSet = 1 << 6,
  kFormUrlencodedSet = 1 << 7,
};

constexpr std::array<std::uint8_t, 256> make_encode_table() {
  std::array<std::uint8_t, 256> t{};
  auto add = [&t](unsigned c, std::uint8_t sets) { t[c] |= sets; };
  // Every set contains the C0 controls and everything above '~'; each
  // larger set contains the smaller ones it is built on.
  const std::uint8_t all = 0xFF;
  for (unsigned c = 0; c < 0x20; ++c) add(c, all);
  for (unsigned c = 0x7F; c < 0x100; ++c) add(c, all);
  const std::uint8_t from_fragment = all & ~kC0ControlSet;
  for (unsigned c : {' ', '"', '<', '>'}) add(c, from_fragment);
  add('`', kFragmentSet | kPathSet | kUserinfoSet | kComponentSet | kFormUrlencodedSet);
  add('#', all & ~(kC0ControlSet | kFragmentSet));
  add('\'', kSpecialQuerySet | kFormUrlencodedSet);
  const std::uint8_t from_path = kPathSet | kUserinfoSet | kComponentSet | kFormUrlencodedSet;
  for (unsigned c : {'?', '^', '{', '}'}) add(c, from_path);
  const std::uint8_t from_userinfo = kUserinfoSet | kComponentSet | kFormUrlencodedSet;
  for (unsigned c : {'/', ':', ';', '=', '@', '[', '\\', ']', '|'}) add(c, from_userinfo);
  const std::uint8_t from_component = kComponentSet | kFormUrlencodedSet;
  for (unsigned c : {'$', '%', '&', '+', ','}) add(c, from_component);
  for (unsigned c : {'!', '(', ')', '~'}) add(c, kFormUrlencodedSet);
  return t;
}

inline constexpr std::array<std::uint8_t, 256> kEncodeTable = make_encode_table();

inline bool in_encode_set(unsigned char c, EncodeSet set) { return (kEncodeTable[c] & set) != 0; }

inline bool is_ascii_hex(int c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline int hex_value(int c) {
  return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// Appends "%XX" (upper-case hex) for one byte.
inline void append_percent_byte(unsigned char c, std::string& out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out.push_back('%');
  out.push_back(kHex[c >> 4]);
  out.push_back(kHex[c & 0xF]);
}

// Appends `in` with every byte of `set` percent-encoded.
void append_percent_encoded(std::string_view in, EncodeSet set, std::string& out);

// Appends the percent-decoding of `in` (malformed escapes are kept as they are).
void append_percent_decoded(std::string_view in, std::string& out);

// True when `in` holds a byte above 0x7F.
bool has_non_ascii(std::string_view in);

using cw::append_utf8_repaired;
using cw::is_valid_utf8;

}  // namespace cw::url::detail
