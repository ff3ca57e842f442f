// application/x-www-form-urlencoded: parsing query strings into name/value
// pairs and serialising pairs back.
#include "url/url.h"

#include "url/percent.h"

namespace cw::url {

namespace {

// "+" becomes a space, escapes are decoded, and the bytes are read as UTF-8
// with U+FFFD for invalid sequences. (A "+" written "%2B" stays a plus.)
std::string decode_form_component(std::string_view in) {
  std::string bytes;
  bytes.reserve(in.size());
  const std::size_t n = in.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char ch = in[i];
    if (ch == '+') {
      bytes.push_back(' ');
    } else if (ch == '%' && i + 2 < n && detail::is_ascii_hex(in[i + 1]) && detail::is_ascii_hex(in[i + 2])) {
      bytes.push_back(static_cast<char>(detail::hex_value(in[i + 1]) * 16 + detail::hex_value(in[i + 2])));
      i += 2;
    } else {
      bytes.push_back(ch);
    }
  }
  if (detail::is_valid_utf8(bytes)) return bytes;
  std::string repaired;
  repaired.reserve(bytes.size() + 8);
  detail::append_utf8_repaired(bytes, repaired);
  return repaired;
}

void encode_form_component(std::string_view in, std::string& out) {
  for (char ch : in) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == ' ') out.push_back('+');
    else if (detail::in_encode_set(c, detail::kFormUrlencodedSet)) detail::append_percent_byte(c, out);
    else out.push_back(ch);
  }
}

}  // namespace

std::vector<std::pair<std::string, std::string>> parse_urlencoded(std::string_view query) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::size_t start = 0;
  while (start <= query.size()) {
    std::size_t amp = query.find('&', start);
    if (amp == std::string_view::npos) amp = query.size();
    const std::string_view sequence = query.substr(start, amp - start);
    start = amp + 1;
    if (sequence.empty()) continue;
    const std::size_t eq = sequence.find('=');
    if (eq == std::string_view::npos) {
      pairs.emplace_back(decode_form_component(sequence), std::string());
    } else {
      pairs.emplace_back(decode_form_component(sequence.substr(0, eq)),
                         decode_form_component(sequence.substr(eq + 1)));
    }
  }
  return pairs;
}

std::string serialize_urlencoded(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string out;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (i != 0) out.push_back('&');
    encode_form_component(pairs[i].first, out);
    out.push_back('=');
    encode_form_component(pairs[i].second, out);
  }
  return out;
}

}  // namespace cw::url
