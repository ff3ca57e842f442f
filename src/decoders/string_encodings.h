// Turning the string encodings that browsers store into UTF-8: Latin-1
// (one byte per code point) and UTF-16 little-endian. Never fails: an
// unpaired surrogate or a dangling odd byte becomes U+FFFD.
// Format: docs/formats.md, "Latin-1 and UTF-16LE strings".
#pragma once

#include <string>
#include <string_view>

namespace cw::decoders {

void append_latin1_as_utf8(std::string_view latin1, std::string& out);
void append_utf16le_as_utf8(std::string_view utf16le, std::string& out);

inline std::string latin1_to_utf8(std::string_view latin1) {
  std::string out;
  append_latin1_as_utf8(latin1, out);
  return out;
}
inline std::string utf16le_to_utf8(std::string_view utf16le) {
  std::string out;
  append_utf16le_as_utf8(utf16le, out);
  return out;
}

}  // namespace cw::decoders
