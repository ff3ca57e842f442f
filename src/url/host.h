// Host parsing for the URL parser: domains (with IDNA), IPv4 and IPv6
// addresses and the opaque hosts of non-special schemes, each written in its
// serialised form.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cw::url::detail {

// Parses `input` (UTF-8, the raw text between the authority's "@" and its
// port or end) and appends the serialised host to `out`. `is_opaque` is true
// for URLs with a non-special scheme. Returns false on failure, in which case
// `out` may hold partial output.
bool parse_host(std::string_view input, bool is_opaque, std::string& out);

// The pieces of the IPv6 parser and serialiser, exposed for tests.
std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view input);
void serialize_ipv6(const std::array<std::uint16_t, 8>& address, std::string& out);

// The IPv4 pieces: `ends_in_a_number` decides whether a domain is to be read
// as an address; `parse_ipv4` then reads it (nothing on failure).
bool ends_in_a_number(std::string_view domain);
std::optional<std::uint32_t> parse_ipv4(std::string_view input);
void serialize_ipv4(std::uint32_t address, std::string& out);

}  // namespace cw::url::detail
