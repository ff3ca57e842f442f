// The URL record the parser builds, a base URL seen through its API
// components, and the steps around the state machine: cleaning the input and
// serialising the record into the API's components.
#pragma once

#include "url/url.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cw::url::detail {

enum class Scheme : std::uint8_t { NotSpecial, Http, Https, Ws, Wss, Ftp, File };

inline Scheme scheme_kind(std::string_view s) {
  if (s == "http") return Scheme::Http;
  if (s == "https") return Scheme::Https;
  if (s == "ws") return Scheme::Ws;
  if (s == "wss") return Scheme::Wss;
  if (s == "ftp") return Scheme::Ftp;
  if (s == "file") return Scheme::File;
  return Scheme::NotSpecial;
}

inline int default_port(Scheme kind) {
  switch (kind) {
    case Scheme::Http: case Scheme::Ws: return 80;
    case Scheme::Https: case Scheme::Wss: return 443;
    case Scheme::Ftp: return 21;
    default: return -1;
  }
}

// The URL record being built. Query and fragment keep their leading "?" and
// "#": empty means null, "?" alone an empty query.
struct Record {
  std::string scheme;
  Scheme kind = Scheme::NotSpecial;
  std::string username;
  std::string password;
  std::string host;
  bool has_host = false;
  int port = -1;
  std::string path;  // "/a/b" for the segments a and b, or the opaque path
  bool opaque_path = false;
  std::string query;
  std::string fragment;

  bool special() const { return kind != Scheme::NotSpecial; }
  void set_scheme(std::string_view s) {
    scheme.assign(s);
    kind = scheme_kind(scheme);
  }
};

// A base URL seen through its API components.
struct BaseView {
  std::string_view scheme;
  Scheme kind = Scheme::NotSpecial;
  std::string_view username;
  std::string_view password;
  std::string_view host;
  bool has_host = false;
  int port = -1;
  std::string_view path;
  bool opaque_path = false;
  std::string_view query;  // with its "?", empty when null
};

// The base as the parser needs it; nothing when `u` has no scheme.
std::optional<BaseView> view_of(const Url& u);

// The API components of a finished record (its strings are moved out).
Url to_api(Record&& r);

// Trims C0 controls and spaces from both ends, replaces invalid UTF-8 and
// then drops tabs and newlines (in that order, so that removing them never
// joins the bytes around them into a valid sequence); returns a view of
// `input` when nothing else changes, else a view of `storage`.
std::string_view clean_input(std::string_view input, std::string& storage);

}  // namespace cw::url::detail
