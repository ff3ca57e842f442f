// WHATWG URL parsing: the URL record with its serialised components,
// application/x-www-form-urlencoded parsing of query strings, and
// percent-decoding of other URL parts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace cw::url {

// The components as the URL Standard's API serialises them
// (e.g. protocol "https:", search "?q=1" or "", hash "#x" or "").
struct Url {
  std::string href;
  std::string protocol;
  std::string username;
  std::string password;
  std::string host;      // hostname plus ":port" when a port is present
  std::string hostname;  // serialised host: lower-case ASCII, IPv6 in brackets; "" when none
  std::string port;
  std::string pathname;  // serialised (percent-encoded) path
  std::string search;
  std::string hash;
  bool has_host = false;  // the URL's host is non-null
};

// Parses `input` against an optional base (a URL returned by parse); fails
// (NOT_A_URL) where the URL Standard's parser returns failure. Input that is
// not valid UTF-8 is read with U+FFFD in place of each invalid sequence.
inline constexpr std::string_view NOT_A_URL = "not a valid URL";
Result<Url> parse(std::string_view input, const Url* base = nullptr);

// Name/value pairs of an application/x-www-form-urlencoded string (a leading
// "?" is not stripped by this function), with "+" and percent-escapes decoded.
std::vector<std::pair<std::string, std::string>> parse_urlencoded(std::string_view query);

// The bytes of `text` with every "%XX" escape decoded; malformed escapes and
// "+" stay as they are, and the result need not be UTF-8.
std::string percent_decode(std::string_view text);

// The application/x-www-form-urlencoded serialisation of name/value pairs
// (spaces as "+", everything but ASCII alphanumerics and "*-._" escaped).
std::string serialize_urlencoded(const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace cw::url
