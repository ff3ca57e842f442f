// The URL parser: the URL Standard's basic URL parser as an explicit state
// machine over the UTF-8 bytes of the input.
//
// The path of a record is kept serialised ("/a/b" for the segments a and b,
// or the opaque path itself) so that parsing a typical URL allocates little
// more than the strings it returns.
#include "url/url.h"

#include "url/host.h"
#include "url/percent.h"
#include "url/record.h"

#include <array>
#include <cstdint>

namespace cw::url {

namespace {

using namespace detail;

bool is_ascii_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(int c) { return c >= '0' && c <= '9'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}
bool is_normalized_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && s[1] == ':';
}
bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_ascii_alpha(s[0]) || (s[1] != ':' && s[1] != '|')) return false;
  if (s.size() == 2) return true;
  const char third = s[2];
  return third == '/' || third == '\\' || third == '?' || third == '#';
}

bool ieq(std::string_view a, std::string_view lower_b) {
  if (a.size() != lower_b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower_b[i]) return false;
  return true;
}
bool is_single_dot(std::string_view s) { return s == "." || ieq(s, "%2e"); }
bool is_double_dot(std::string_view s) {
  return s == ".." || ieq(s, ".%2e") || ieq(s, "%2e.") || ieq(s, "%2e%2e");
}

// The first segment of a serialised list path ("" when there is none).
std::string_view first_segment(std::string_view path) {
  if (path.empty()) return {};
  const std::size_t end = path.find('/', 1);
  return path.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
}

// Removes the last path segment, except a file URL's lone drive letter.
void shorten_path(Record& url) {
  std::string& path = url.path;
  if (url.kind == Scheme::File && path.size() == 3 &&
      is_normalized_windows_drive_letter(std::string_view(path).substr(1)))
    return;
  const std::size_t slash = path.rfind('/');
  if (slash != std::string::npos) path.resize(slash);
}

enum class State {
  SchemeStart,
  Scheme,
  NoScheme,
  SpecialRelativeOrAuthority,
  PathOrAuthority,
  Relative,
  RelativeSlash,
  SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes,
  Authority,
  Host,  // also the standard's hostname state: they differ only for setters
  Port,
  File,
  FileSlash,
  FileHost,
  PathStart,
  Path,
  OpaquePath,  // formerly the cannot-be-a-base-URL path state
  Query,
  Fragment,
};

constexpr int kEof = -1;

// Bytes that end an authority, a host or a path segment: bit 1 for every
// scheme ("/", "?", "#"), bit 2 for special schemes (those and "\\").
constexpr std::array<std::uint8_t, 256> make_stop_table() {
  std::array<std::uint8_t, 256> t{};
  t['/'] = t['?'] = t['#'] = 1 | 2;
  t['\\'] = 2;
  return t;
}
inline constexpr std::array<std::uint8_t, 256> kStopTable = make_stop_table();

constexpr std::array<bool, 256> make_scheme_table() {
  std::array<bool, 256> t{};
  for (int c = 'a'; c <= 'z'; ++c) t[c] = t[c - 32] = true;
  for (int c = '0'; c <= '9'; ++c) t[c] = true;
  t['+'] = t['-'] = t['.'] = true;
  return t;
}
inline constexpr std::array<bool, 256> kSchemeTable = make_scheme_table();

class Parser {
 public:
  Parser(std::string_view input, const BaseView* base) : in_(input), base_(base) {}

  bool run(Record& url);

 private:
  int at(std::ptrdiff_t i) const {
    return i >= 0 && static_cast<std::size_t>(i) < in_.size() ? static_cast<unsigned char>(in_[i]) : kEof;
  }
  std::ptrdiff_t size() const { return static_cast<std::ptrdiff_t>(in_.size()); }
  std::string_view slice(std::ptrdiff_t from, std::ptrdiff_t to) const {
    return in_.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
  }
  bool is_slash(const Record& url, int c) const { return c == '/' || (url.special() && c == '\\'); }
  // The first index at or after `from` that ends a segment (or the size).
  std::ptrdiff_t segment_end(std::ptrdiff_t from, bool special) const {
    const auto* s = reinterpret_cast<const unsigned char*>(in_.data());
    const std::ptrdiff_t n = size();
    const std::uint8_t mask = special ? 2 : 1;
    while (from < n && (kStopTable[s[from]] & mask) == 0) ++from;
    return from;
  }
  // The first index at or after `from` holding one of `chars` (or the size).
  std::ptrdiff_t find_first(std::ptrdiff_t from, const char* chars) const {
    const std::size_t i = in_.find_first_of(chars, static_cast<std::size_t>(from));
    return i == std::string_view::npos ? size() : static_cast<std::ptrdiff_t>(i);
  }

  void copy_base_authority(Record& url) const {
    url.username.assign(base_->username);
    url.password.assign(base_->password);
    url.host.assign(base_->host);
    url.has_host = base_->has_host;
    url.port = base_->port;
  }

  std::string_view in_;
  const BaseView* base_;
};

bool Parser::run(Record& url) {
  State state = State::SchemeStart;
  std::ptrdiff_t p = 0;        // the pointer; -1 points nowhere, size() at EOF
  std::ptrdiff_t mark = 0;     // where the scheme started in the input
  const std::ptrdiff_t n = size();

  for (;;) {
    const int c = at(p);
    switch (state) {
      case State::SchemeStart:
        if (is_ascii_alpha(c)) {
          mark = p;
          state = State::Scheme;
        } else {
          state = State::NoScheme;
          --p;
        }
        break;

      case State::Scheme: {
        while (p < n && kSchemeTable[static_cast<unsigned char>(in_[p])]) ++p;
        if (at(p) == ':') {
          std::string scheme(slice(mark, p));
          for (char& ch : scheme) ch = lower(ch);
          url.scheme = std::move(scheme);
          url.kind = scheme_kind(url.scheme);
          if (url.kind == Scheme::File) {
            state = State::File;
          } else if (url.special() && base_ && base_->scheme == url.scheme) {
            state = State::SpecialRelativeOrAuthority;
          } else if (url.special()) {
            state = State::SpecialAuthoritySlashes;
          } else if (at(p + 1) == '/') {
            state = State::PathOrAuthority;
            ++p;
          } else {
            url.opaque_path = true;
            state = State::OpaquePath;
          }
        } else {
          // Not a scheme after all: start over without one.
          state = State::NoScheme;
          p = -1;
        }
        break;
      }

      case State::NoScheme:
        if (!base_ || (base_->opaque_path && c != '#')) return false;
        if (base_->opaque_path) {
          url.set_scheme(base_->scheme);
          url.path.assign(base_->path);
          url.opaque_path = true;
          url.query.assign(base_->query);
          url.fragment = "#";
          state = State::Fragment;
        } else {
          state = base_->kind == Scheme::File ? State::File : State::Relative;
          --p;
        }
        break;

      case State::SpecialRelativeOrAuthority:
        if (c == '/' && at(p + 1) == '/') {
          state = State::SpecialAuthorityIgnoreSlashes;
          ++p;
        } else {
          state = State::Relative;
          --p;
        }
        break;

      case State::PathOrAuthority:
        if (c == '/') {
          state = State::Authority;
        } else {
          state = State::Path;
          --p;
        }
        break;

      case State::Relative:
        url.set_scheme(base_->scheme);
        if (is_slash(url, c)) {
          state = State::RelativeSlash;
        } else {
          copy_base_authority(url);
          url.path.assign(base_->path);
          url.query.assign(base_->query);
          if (c == '?') {
            url.query = "?";
            state = State::Query;
          } else if (c == '#') {
            url.fragment = "#";
            state = State::Fragment;
          } else if (c != kEof) {
            url.query.clear();
            shorten_path(url);
            state = State::Path;
            --p;
          }
        }
        break;

      case State::RelativeSlash:
        if (url.special() && (c == '/' || c == '\\')) {
          state = State::SpecialAuthorityIgnoreSlashes;
        } else if (c == '/') {
          state = State::Authority;
        } else {
          copy_base_authority(url);
          state = State::Path;
          --p;
        }
        break;

      case State::SpecialAuthoritySlashes:
        if (c == '/' && at(p + 1) == '/') {
          state = State::SpecialAuthorityIgnoreSlashes;
          ++p;
        } else {
          state = State::SpecialAuthorityIgnoreSlashes;
          --p;
        }
        break;

      case State::SpecialAuthorityIgnoreSlashes:
        if (c != '/' && c != '\\') {
          state = State::Authority;
          --p;
        }
        break;

      case State::Authority: {
        // The authority runs to the first "/", "?", "#" (or "\" when special);
        // everything before its last "@" is userinfo, every earlier "@" in it
        // being encoded as "%40".
        const std::string_view authority = slice(p, segment_end(p, url.special()));
        const std::size_t at_sign = authority.rfind('@');
        if (at_sign != std::string_view::npos) {
          if (at_sign + 1 == authority.size()) return false;  // credentials without a host
          const std::string_view userinfo = authority.substr(0, at_sign);
          const std::size_t colon = userinfo.find(':');
          append_percent_encoded(userinfo.substr(0, colon), kUserinfoSet, url.username);
          if (colon != std::string_view::npos)
            append_percent_encoded(userinfo.substr(colon + 1), kUserinfoSet, url.password);
          p += static_cast<std::ptrdiff_t>(at_sign) + 1;
        }
        state = State::Host;
        continue;  // the host starts at p
      }

      case State::Host: {
        const std::ptrdiff_t end = segment_end(p, url.special());
        std::ptrdiff_t q = p;
        bool inside_brackets = false;
        for (; q < end; ++q) {
          const char d = in_[q];
          if (d == ':' && !inside_brackets) break;
          if (d == '[') inside_brackets = true;
          if (d == ']') inside_brackets = false;
        }
        const std::string_view buffer = slice(p, q);
        if (at(q) == ':') {
          if (buffer.empty()) return false;
          if (!parse_host(buffer, !url.special(), url.host)) return false;
          url.has_host = true;
          state = State::Port;
          p = q;  // the loop steps over the ":"
        } else {
          if (url.special() && buffer.empty()) return false;
          if (!parse_host(buffer, !url.special(), url.host)) return false;
          url.has_host = true;
          state = State::PathStart;
          p = q;
          continue;
        }
        break;
      }

      case State::Port: {
        std::ptrdiff_t q = p;
        std::uint32_t port = 0;
        while (is_ascii_digit(at(q))) {
          port = port * 10 + static_cast<std::uint32_t>(at(q) - '0');
          if (port > 65535) return false;
          ++q;
        }
        const int d = at(q);
        if (d == kEof || d == '/' || d == '?' || d == '#' || (url.special() && d == '\\')) {
          if (q != p) url.port = static_cast<int>(port) == default_port(url.kind) ? -1 : static_cast<int>(port);
          state = State::PathStart;
          p = q;
          continue;
        }
        return false;
      }

      case State::File:
        url.set_scheme("file");
        url.host.clear();
        url.has_host = true;
        if (c == '/' || c == '\\') {
          state = State::FileSlash;
        } else if (base_ && base_->kind == Scheme::File) {
          url.host.assign(base_->host);
          url.has_host = base_->has_host;
          url.path.assign(base_->path);
          url.query.assign(base_->query);
          if (c == '?') {
            url.query = "?";
            state = State::Query;
          } else if (c == '#') {
            url.fragment = "#";
            state = State::Fragment;
          } else if (c != kEof) {
            url.query.clear();
            if (!starts_with_windows_drive_letter(in_.substr(static_cast<std::size_t>(p))))
              shorten_path(url);
            else
              url.path.clear();
            state = State::Path;
            --p;
          }
        } else {
          state = State::Path;
          --p;
        }
        break;

      case State::FileSlash:
        if (c == '/' || c == '\\') {
          state = State::FileHost;
        } else {
          if (base_ && base_->kind == Scheme::File) {
            url.host.assign(base_->host);
            url.has_host = base_->has_host;
            const std::string_view first = first_segment(base_->path);
            if (!starts_with_windows_drive_letter(in_.substr(static_cast<std::size_t>(p))) &&
                is_normalized_windows_drive_letter(first)) {
              url.path.push_back('/');
              url.path.append(first);
            }
          }
          state = State::Path;
          --p;
        }
        break;

      case State::FileHost: {
        const std::ptrdiff_t q = segment_end(p, true);
        const std::string_view buffer = slice(p, q);
        if (is_windows_drive_letter(buffer)) {
          // Not a host but the first path segment ("file://C:/...").
          state = State::Path;
          continue;
        }
        if (buffer.empty()) {
          url.host.clear();
        } else {
          if (!parse_host(buffer, false, url.host)) return false;
          if (url.host == "localhost") url.host.clear();
        }
        url.has_host = true;
        state = State::PathStart;
        p = q;
        continue;
      }

      case State::PathStart:
        if (url.special()) {
          state = State::Path;
          if (c != '/' && c != '\\') --p;
        } else if (c == '?') {
          url.query = "?";
          state = State::Query;
        } else if (c == '#') {
          url.fragment = "#";
          state = State::Fragment;
        } else if (c != kEof) {
          state = State::Path;
          if (c != '/') --p;
        }
        break;

      case State::Path: {
        // One segment per round: encode up to the next separator, then
        // resolve dot segments and drive letters on what was appended.
        std::string& path = url.path;
        const std::size_t seg_start = path.size();
        if (seg_start == 0) path.reserve(static_cast<std::size_t>(n - p) + 1);
        path.push_back('/');
        const std::ptrdiff_t q = segment_end(p, url.special());
        const int d = at(q);
        append_percent_encoded(slice(p, q), kPathSet, path);
        const std::string_view segment = std::string_view(path).substr(seg_start + 1);
        const bool slash = d == '/' || (url.special() && d == '\\');
        if (is_double_dot(segment)) {
          path.resize(seg_start);
          shorten_path(url);
          if (!slash) path.append("/");
        } else if (is_single_dot(segment)) {
          path.resize(seg_start);
          if (!slash) path.append("/");
        } else if (url.kind == Scheme::File && seg_start == 0 && is_windows_drive_letter(segment)) {
          path[seg_start + 2] = ':';
        }
        p = q;
        if (d == '?') {
          url.query = "?";
          state = State::Query;
        } else if (d == '#') {
          url.fragment = "#";
          state = State::Fragment;
        }
        break;  // at a "/" the loop steps over it and the path state goes on
      }

      case State::OpaquePath: {
        const std::ptrdiff_t q = find_first(p, "?#");
        const std::string_view text = slice(p, q);
        // A space is kept as it is unless it would end up last before the
        // query or fragment, where it is written "%20".
        if (!text.empty() && text.back() == ' ' && at(q) != kEof) {
          append_percent_encoded(text.substr(0, text.size() - 1), kC0ControlSet, url.path);
          url.path.append("%20");
        } else {
          append_percent_encoded(text, kC0ControlSet, url.path);
        }
        p = q;
        if (at(p) == '?') {
          url.query = "?";
          state = State::Query;
        } else if (at(p) == '#') {
          url.fragment = "#";
          state = State::Fragment;
        }
        break;
      }

      case State::Query: {
        const std::ptrdiff_t q = find_first(p, "#");
        url.query.reserve(url.query.size() + static_cast<std::size_t>(q - p));
        append_percent_encoded(slice(p, q), url.special() ? kSpecialQuerySet : kQuerySet, url.query);
        p = q;
        if (at(p) == '#') {
          url.fragment = "#";
          state = State::Fragment;
        }
        break;
      }

      case State::Fragment:
        append_percent_encoded(slice(p < 0 ? 0 : p, n), kFragmentSet, url.fragment);
        p = n;
        break;
    }
    // States that consume a run of input stop on its terminator and handle
    // it (the end of input included) in the same step.
    if (p >= n) break;
    ++p;
  }
  return true;
}

}  // namespace

Result<Url> parse(std::string_view input, const Url* base) {
  std::optional<BaseView> base_view;
  if (base) base_view = view_of(*base);
  std::string storage;
  const std::string_view text = clean_input(input, storage);
  Record record;
  Parser parser(text, base_view ? &*base_view : nullptr);
  if (!parser.run(record)) return failure(std::string(NOT_A_URL));
  return to_api(std::move(record));
}

}  // namespace cw::url
