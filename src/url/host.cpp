// Host parsing and serialisation: domains, IPv4, IPv6 and opaque hosts.
#include "url/host.h"

#include "url/idna.h"
#include "url/percent.h"

#include <array>
#include <charconv>

namespace cw::url::detail {

namespace {

// Bit 1: forbidden host code point; bit 2: forbidden domain code point
// (those, the C0 controls, "%" and DEL).
constexpr std::array<std::uint8_t, 256> make_forbidden_table() {
  std::array<std::uint8_t, 256> t{};
  for (unsigned char c : {'\0', '\t', '\n', '\r', ' ', '#', '/', ':', '<', '>', '?', '@', '[', '\\', ']', '^', '|'})
    t[c] = 1 | 2;
  for (int c = 0; c < 0x20; ++c) t[c] |= 2;
  t['%'] |= 2;
  t[0x7F] |= 2;
  return t;
}
constexpr std::array<std::uint8_t, 256> kForbidden = make_forbidden_table();

bool is_forbidden_host(unsigned char c) { return (kForbidden[c] & 1) != 0; }
bool is_forbidden_domain(unsigned char c) { return (kForbidden[c] & 2) != 0; }

// An IPv4 number: nothing when `s` is not one; values above 2^32 saturate
// (they are out of range for every part either way).
std::optional<std::uint64_t> parse_ipv4_number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  unsigned radix = 10;
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    radix = 16;
  } else if (s.size() >= 2 && s[0] == '0') {
    s.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  constexpr std::uint64_t kSaturated = std::uint64_t{1} << 33;
  for (char ch : s) {
    unsigned digit;
    if (radix == 16) {
      if (!is_ascii_hex(ch)) return std::nullopt;
      digit = static_cast<unsigned>(hex_value(ch));
    } else {
      if (ch < '0' || ch >= static_cast<char>('0' + radix)) return std::nullopt;
      digit = static_cast<unsigned>(ch - '0');
    }
    value = value * radix + digit;
    if (value > kSaturated) value = kSaturated;
  }
  return value;
}

void append_number(unsigned value, int base, std::string& out) {
  char buf[16];
  auto res = std::to_chars(buf, buf + sizeof buf, value, base);
  out.append(buf, res.ptr);
}

}  // namespace

bool ends_in_a_number(std::string_view domain) {
  if (!domain.empty() && domain.back() == '.') domain.remove_suffix(1);
  const std::size_t dot = domain.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? domain : domain.substr(dot + 1);
  if (last.empty()) return false;
  bool digits = true;
  for (char ch : last) digits = digits && ch >= '0' && ch <= '9';
  return digits || parse_ipv4_number(last).has_value();
}

std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
  if (input.size() > 1 && input.back() == '.') input.remove_suffix(1);
  std::uint64_t numbers[4];
  std::size_t count = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = input.find('.', start);
    const std::string_view part = input.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (count == 4) return std::nullopt;  // more than four parts
    const auto number = parse_ipv4_number(part);
    if (!number) return std::nullopt;
    numbers[count++] = *number;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  for (std::size_t i = 0; i + 1 < count; ++i)
    if (numbers[i] > 255) return std::nullopt;
  const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - count));
  if (numbers[count - 1] >= limit) return std::nullopt;
  std::uint64_t ipv4 = numbers[count - 1];
  for (std::size_t i = 0; i + 1 < count; ++i) ipv4 += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(ipv4);
}

void serialize_ipv4(std::uint32_t address, std::string& out) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    append_number((address >> shift) & 0xFF, 10, out);
    if (shift != 0) out.push_back('.');
  }
}

std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view input) {
  std::array<std::uint16_t, 8> address{};
  int piece_index = 0;
  int compress = -1;
  std::size_t p = 0;
  const std::size_t n = input.size();
  auto at = [&](std::size_t i) -> int { return i < n ? static_cast<unsigned char>(input[i]) : -1; };

  if (at(p) == ':') {
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    compress = ++piece_index;
  }
  while (at(p) != -1) {
    if (piece_index == 8) return std::nullopt;
    if (at(p) == ':') {
      if (compress != -1) return std::nullopt;
      ++p;
      compress = ++piece_index;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && is_ascii_hex(at(p))) {
      value = value * 0x10 + static_cast<unsigned>(hex_value(at(p)));
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      // An IPv4 address in the last two pieces.
      if (length == 0) return std::nullopt;
      p -= length;
      if (piece_index > 6) return std::nullopt;
      int numbers_seen = 0;
      while (at(p) != -1) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (at(p) == '.' && numbers_seen < 4) ++p;
          else return std::nullopt;
        }
        if (at(p) < '0' || at(p) > '9') return std::nullopt;
        while (at(p) >= '0' && at(p) <= '9') {
          const int number = at(p) - '0';
          if (ipv4_piece == -1) ipv4_piece = number;
          else if (ipv4_piece == 0) return std::nullopt;
          else ipv4_piece = ipv4_piece * 10 + number;
          if (ipv4_piece > 255) return std::nullopt;
          ++p;
        }
        address[piece_index] = static_cast<std::uint16_t>(address[piece_index] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    if (at(p) == ':') {
      ++p;
      if (at(p) == -1) return std::nullopt;
    } else if (at(p) != -1) {
      return std::nullopt;
    }
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  if (compress != -1) {
    int swaps = piece_index - compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return std::nullopt;
  }
  return address;
}

void serialize_ipv6(const std::array<std::uint16_t, 8>& address, std::string& out) {
  // The first longest run of two or more zero pieces is compressed to "::".
  int compress = -1, longest = 1;
  for (int i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > longest) {
      longest = j - i;
      compress = i;
    }
    i = j;
  }
  for (int i = 0; i < 8; ++i) {
    if (i == compress) {
      out.append(i == 0 ? "::" : ":");
      i += longest - 1;
      continue;
    }
    append_number(address[i], 16, out);
    if (i != 7) out.push_back(':');
  }
}

bool parse_host(std::string_view input, bool is_opaque, std::string& out) {
  out.clear();
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return false;
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return false;
    out.push_back('[');
    serialize_ipv6(*address, out);
    out.push_back(']');
    return true;
  }

  if (is_opaque) {
    for (char ch : input)
      if (is_forbidden_host(static_cast<unsigned char>(ch))) return false;
    append_percent_encoded(input, kC0ControlSet, out);
    return true;
  }

  // A domain: percent-decoded, then lower-cased (ASCII) or mapped by IDNA.
  std::string decoded_storage;
  std::string_view domain = input;
  if (input.find('%') != std::string_view::npos) {
    append_percent_decoded(input, decoded_storage);
    domain = decoded_storage;
  }
  if (!has_non_ascii(domain)) {
    out.resize(domain.size());
    for (std::size_t i = 0; i < domain.size(); ++i) {
      const char ch = domain[i];
      if (is_forbidden_domain(static_cast<unsigned char>(ch))) return false;
      out[i] = (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + 32) : ch;
    }
  } else {
    // Bytes that are not UTF-8 would decode to U+FFFD, which IDNA refuses.
    if (!is_valid_utf8(domain)) return false;
    if (!domain_to_ascii(domain, out)) return false;
    for (char ch : out)
      if (is_forbidden_domain(static_cast<unsigned char>(ch))) return false;
  }
  if (out.empty()) return false;

  if (ends_in_a_number(out)) {
    const auto ipv4 = parse_ipv4(out);
    if (!ipv4) return false;
    out.clear();
    serialize_ipv4(*ipv4, out);
  }
  return true;
}

}  // namespace cw::url::detail
