// CRC-32C: the processor's crc32 instruction where it has one (x86-64 with
// SSE 4.2, asked once at run time), else slicing-by-8 tables: eight table
// look-ups per 8 input bytes.
#include "decoders/crc32c.h"

#include <array>
#include <cstring>

namespace cw::decoders {

namespace {

constexpr std::uint32_t POLY = 0x82F63B78u;  // reflected Castagnoli polynomial

using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

// Table 0 holds the CRC of each single byte value, shifted bit by bit. Table s holds the effect of
// that byte followed by s zero bytes, built from table s-1 by pushing it through one more byte.
// This is what lets eight bytes be folded at once.
constexpr Tables make_tables() {
  Tables t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ POLY : c >> 1;
    t[0][i] = c;
  }
  for (std::size_t s = 1; s < 8; ++s)
    for (std::uint32_t i = 0; i < 256; ++i) t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
  return t;
}

constexpr Tables TABLES = make_tables();

// The CRC is inverted on the way in and on the way out, so passing an earlier result as `crc`
// continues the same checksum. In each 8-byte step the first four bytes are XORed into the running
// value as a little-endian word. The byte farthest from the end goes through table 7 and the last
// byte through table 0. Bytes left over (fewer than 8) are folded in one at a time.
std::uint32_t crc32c_by_tables(std::uint32_t crc, std::string_view data) {
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  std::size_t n = data.size();
  std::uint32_t c = ~crc;
  while (n >= 8) {
    const std::uint32_t lo = c ^ (static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                  static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
    c = TABLES[7][lo & 0xFF] ^ TABLES[6][(lo >> 8) & 0xFF] ^ TABLES[5][(lo >> 16) & 0xFF] ^ TABLES[4][lo >> 24] ^
        TABLES[3][p[4]] ^ TABLES[2][p[5]] ^ TABLES[1][p[6]] ^ TABLES[0][p[7]];
    p += 8;
    n -= 8;
  }
  while (n-- > 0) c = (c >> 8) ^ TABLES[0][(c ^ *p++) & 0xFF];
  return ~c;
}

#if defined(__x86_64__)
// Built for SSE 4.2 through the target attribute only, so it must be reached only after
// has_crc32_instruction said yes. memcpy loads unaligned words. The 64-bit instruction leaves the
// upper half zero, so narrowing to 32 bits afterwards loses nothing.
__attribute__((target("sse4.2"))) std::uint32_t crc32c_by_instruction(std::uint32_t crc, std::string_view data) {
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  std::size_t n = data.size();
  std::uint64_t c = ~crc;
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    c = __builtin_ia32_crc32di(c, w);
  }
  auto c32 = static_cast<std::uint32_t>(c);
  for (; n > 0; ++p, --n) c32 = __builtin_ia32_crc32qi(c32, *p);
  return ~c32;
}

bool has_crc32_instruction() {
  // A function-local static, so the CPU is queried once and the result is then reused on every
  // call.
  static const bool has = __builtin_cpu_supports("sse4.2");
  return has;
}
#endif

}  // namespace

// Both paths compute CRC-32C, so the choice of path never changes the result a caller sees.
std::uint32_t crc32c_extend(std::uint32_t crc, std::string_view data) {
#if defined(__x86_64__)
  if (has_crc32_instruction()) return crc32c_by_instruction(crc, data);
#endif
  return crc32c_by_tables(crc, data);
}

}  // namespace cw::decoders
