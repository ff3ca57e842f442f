// Realistic fake secret values for tests, made at run time so that no test
// source holds a whole token: `fake(n, seed)` is n characters drawn from an
// alphabet (letters and digits by default) by a fixed generator.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cw::test {

inline std::string fake(std::size_t n, std::uint32_t seed,
                        std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789") {
  std::uint64_t x = 0x9E3779B97F4A7C15ull ^ (static_cast<std::uint64_t>(seed) * 0xBF58476D1CE4E5B9ull);
  std::string out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    out += alphabet[static_cast<std::size_t>(x % alphabet.size())];
  }
  return out;
}

}  // namespace cw::test
