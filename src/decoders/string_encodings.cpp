#include "decoders/string_encodings.h"

#include <cstdint>

namespace cw::decoders {

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

}  // namespace

void append_latin1_as_utf8(std::string_view latin1, std::string& out) {
  // Runs of ASCII are copied as they are; only bytes 0x80-0xFF take two.
  std::size_t start = 0;
  for (std::size_t i = 0; i < latin1.size(); ++i) {
    const auto c = static_cast<unsigned char>(latin1[i]);
    if (c < 0x80) continue;
    out.append(latin1.substr(start, i - start));
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
    start = i + 1;
  }
  out.append(latin1.substr(start));
}

void append_utf16le_as_utf8(std::string_view utf16le, std::string& out) {
  // Written through a pointer into a string sized for the outcome.
  const std::size_t units = utf16le.size() / 2;
  const auto* p = reinterpret_cast<const unsigned char*>(utf16le.data());
  auto unit = [p](std::size_t i) { return static_cast<char16_t>(p[2 * i] | p[2 * i + 1] << 8); };
  // The exact length first, so that the string is sized once.
  std::size_t length = utf16le.size() % 2 != 0 ? 3 : 0;
  for (std::size_t i = 0; i < units; ++i) {
    const char16_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
      length += 4;
      ++i;
    } else {
      length += u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
    }
  }
  const std::size_t old_size = out.size();
  out.resize(old_size + length);
  char* w = out.data() + old_size;
  auto put = [&w](char32_t c) {
    if (c < 0x800) {
      *w++ = static_cast<char>(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
      *w++ = static_cast<char>(0xE0 | (c >> 12));
      *w++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    } else {
      *w++ = static_cast<char>(0xF0 | (c >> 18));
      *w++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *w++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    *w++ = static_cast<char>(0x80 | (c & 0x3F));
  };
  for (std::size_t i = 0; i < units; ++i) {
    const char16_t u = unit(i);
    if (u < 0x80) {
      *w++ = static_cast<char>(u);
      continue;
    }
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
      const char16_t low = unit(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        put(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    put(u >= 0xD800 && u <= 0xDFFF ? REPLACEMENT : u);
  }
  if (utf16le.size() % 2 != 0) put(REPLACEMENT);
}

}  // namespace cw::decoders
