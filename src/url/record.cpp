// The URL record around the state machine: reading a base URL back from its
// components, cleaning the input and serialising the finished record.
#include "url/record.h"

#include "url/percent.h"

#include <charconv>
#include <cstring>

namespace cw::url::detail {

std::optional<BaseView> view_of(const Url& u) {
  if (u.protocol.size() < 2 || u.protocol.back() != ':') return std::nullopt;
  BaseView b;
  b.scheme = std::string_view(u.protocol).substr(0, u.protocol.size() - 1);
  b.kind = scheme_kind(b.scheme);
  b.username = u.username;
  b.password = u.password;
  b.has_host = u.has_host;
  b.host = u.hostname;
  if (!u.port.empty()) {
    int port = 0;
    auto res = std::from_chars(u.port.data(), u.port.data() + u.port.size(), port);
    if (res.ec == std::errc()) b.port = port;
  }
  b.path = u.pathname;
  // Only an opaque path can be empty or start with something else than "/"
  // while the host is null.
  b.opaque_path = !u.has_host && (u.pathname.empty() || u.pathname.front() != '/');
  // The search component cannot tell a null query from an empty one; the
  // href can: its first "?" before the first "#" starts the query.
  const std::string_view href = u.href;
  const std::string_view before_fragment = href.substr(0, href.find('#'));
  const std::size_t q = before_fragment.find('?');
  if (q != std::string_view::npos) b.query = before_fragment.substr(q);
  return b;
}

namespace {

void append_serialized_port(int port, std::string& out) {
  char buf[8];
  auto res = std::to_chars(buf, buf + sizeof buf, port);
  out.append(buf, res.ptr);
}

}  // namespace

Url to_api(Record&& r) {
  Url u;
  std::string port;
  if (r.port >= 0) append_serialized_port(r.port, port);
  const bool dot_prefix = !r.has_host && !r.opaque_path && r.path.size() > 1 && r.path[0] == '/' &&
                          r.path[1] == '/';

  std::string& href = u.href;
  href.reserve(r.scheme.size() + 3 + r.username.size() + r.password.size() + 2 + r.host.size() +
               port.size() + 1 + 2 + r.path.size() + r.query.size() + r.fragment.size());
  href.append(r.scheme).push_back(':');
  if (r.has_host) {
    href.append("//");
    if (!r.username.empty() || !r.password.empty()) {
      href.append(r.username);
      if (!r.password.empty()) href.append(":").append(r.password);
      href.push_back('@');
    }
    href.append(r.host);
    if (!port.empty()) href.append(":").append(port);
  }
  if (dot_prefix) href.append("/.");
  href.append(r.path).append(r.query).append(r.fragment);

  u.protocol = std::move(r.scheme);
  u.protocol.push_back(':');
  u.username = std::move(r.username);
  u.password = std::move(r.password);
  u.has_host = r.has_host;
  if (!port.empty()) {
    u.host.reserve(r.host.size() + 1 + port.size());
    u.host.append(r.host).append(":").append(port);
  } else {
    u.host = r.host;
  }
  u.hostname = std::move(r.host);
  u.port = std::move(port);
  u.pathname = std::move(r.path);
  if (r.query.size() > 1) u.search = std::move(r.query);
  if (r.fragment.size() > 1) u.hash = std::move(r.fragment);
  return u;
}

std::string_view clean_input(std::string_view input, std::string& storage) {
  std::size_t begin = 0, end = input.size();
  while (begin < end && static_cast<unsigned char>(input[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(input[end - 1]) <= 0x20) --end;
  input = input.substr(begin, end - begin);
  const bool has_tab_or_newline = !input.empty() && (std::memchr(input.data(), '\t', input.size()) ||
                                  std::memchr(input.data(), '\n', input.size()) ||
                                  std::memchr(input.data(), '\r', input.size()));
  const bool repair = has_non_ascii(input) && !is_valid_utf8(input);
  if (!has_tab_or_newline && !repair) return input;
  // The bytes are decoded before anything is dropped: a tab between the bytes
  // of a broken sequence must not join them into a valid one.
  std::string repaired;
  if (repair) {
    repaired.reserve(input.size() + 8);
    append_utf8_repaired(input, repaired);
  }
  if (!has_tab_or_newline) {
    storage = std::move(repaired);
    return storage;
  }
  const std::string_view text = repair ? std::string_view(repaired) : input;
  storage.reserve(text.size());
  for (char ch : text)
    if (ch != '\t' && ch != '\n' && ch != '\r') storage.push_back(ch);
  return storage;
}

}  // namespace cw::url::detail
