// SHA-256 and base64, for the content-security-policy hashes of the
// interface's inline scripts. Pure computation; no I/O.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace cw::shell {

std::array<std::uint8_t, 32> sha256(std::string_view data);
std::string base64(const std::uint8_t* data, std::size_t size);

}  // namespace cw::shell
