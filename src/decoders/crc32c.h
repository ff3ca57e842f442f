// CRC-32C (Castagnoli), the checksum of LevelDB log records and table
// blocks, and LevelDB's masking of stored checksums.
// Format: docs/formats.md, "LevelDB log files".
#pragma once

#include <cstdint>
#include <string_view>

namespace cw::decoders {

// CRC-32C of `data`, continuing from `crc` (0 to start).
std::uint32_t crc32c_extend(std::uint32_t crc, std::string_view data);
inline std::uint32_t crc32c(std::string_view data) { return crc32c_extend(0, data); }

// LevelDB stores masked checksums so that a CRC of data containing CRCs
// stays well distributed.
inline std::uint32_t crc32c_unmask(std::uint32_t masked) {
  const std::uint32_t rot = masked - 0xa282ead8u;
  return (rot >> 17) | (rot << 15);
}
inline std::uint32_t crc32c_mask(std::uint32_t crc) { return ((crc >> 15) | (crc << 17)) + 0xa282ead8u; }

}  // namespace cw::decoders
