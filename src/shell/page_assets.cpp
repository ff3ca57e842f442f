// The embedded interface document and its content-security policy.
#include "shell/page_assets.h"

#include <cctype>
#include <cstddef>

#include "shell/sha256.h"

namespace cw::shell {
namespace generated {
extern const unsigned char interface_page_data[];
extern const std::size_t interface_page_size;
}  // namespace generated

namespace {

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Position of `needle` (lower case) in `hay` from `from`, ignoring ASCII case.
std::size_t find_nocase(std::string_view hay, std::string_view needle, std::size_t from) {
  if (needle.size() > hay.size()) return std::string_view::npos;
  for (std::size_t i = from; i + needle.size() <= hay.size(); ++i) {
    std::size_t j = 0;
    while (j < needle.size() && lower(hay[i + j]) == needle[j]) ++j;
    if (j == needle.size()) return i;
  }
  return std::string_view::npos;
}

// End of a start tag (the position of its '>'), skipping quoted attribute values.
std::size_t tag_end(std::string_view html, std::size_t from) {
  char quote = 0;
  for (std::size_t i = from; i < html.size(); ++i) {
    const char c = html[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i;
    }
  }
  return std::string_view::npos;
}

// Whether the attributes of a start tag (the text after its name) include src.
bool has_src_attribute(std::string_view attrs) {
  auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  std::size_t i = 0;
  while (i < attrs.size()) {
    while (i < attrs.size() && (space(attrs[i]) || attrs[i] == '/')) ++i;
    std::string name;
    while (i < attrs.size() && !space(attrs[i]) && attrs[i] != '=' && attrs[i] != '/') name += lower(attrs[i++]);
    if (name == "src") return true;
    while (i < attrs.size() && space(attrs[i])) ++i;
    if (i < attrs.size() && attrs[i] == '=') {
      ++i;
      while (i < attrs.size() && space(attrs[i])) ++i;
      if (i < attrs.size() && (attrs[i] == '"' || attrs[i] == '\'')) {
        const char quote = attrs[i++];
        while (i < attrs.size() && attrs[i] != quote) ++i;
        ++i;
      } else {
        while (i < attrs.size() && !space(attrs[i])) ++i;
      }
    }
  }
  return false;
}

}  // namespace

std::string_view interface_page() {
  return {reinterpret_cast<const char*>(generated::interface_page_data), generated::interface_page_size};
}

std::vector<std::string> inline_script_hashes(std::string_view html) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while ((pos = find_nocase(html, "<script", pos)) != std::string_view::npos) {
    const std::size_t name_end = pos + 7;
    if (name_end >= html.size()) break;
    const char next = html[name_end];
    if (!(std::isspace(static_cast<unsigned char>(next)) || next == '>' || next == '/')) {
      pos = name_end;
      continue;
    }
    const std::size_t open_end = tag_end(html, name_end);
    if (open_end == std::string_view::npos) break;
    const std::size_t close = find_nocase(html, "</script", open_end + 1);
    if (close == std::string_view::npos) break;
    if (!has_src_attribute(html.substr(name_end, open_end - name_end))) {
      const auto digest = sha256(html.substr(open_end + 1, close - open_end - 1));
      out.push_back("'sha256-" + base64(digest.data(), digest.size()) + "'");
    }
    pos = close + 8;
  }
  return out;
}

std::string content_security_policy(std::string_view html, ConnectRule connect) {
  std::string scripts;
  for (const auto& h : inline_script_hashes(html)) scripts += (scripts.empty() ? "" : " ") + h;
  if (scripts.empty()) scripts = "'none'";
  return "default-src 'none'; script-src " + scripts +
         "; style-src 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:; connect-src " +
         (connect == ConnectRule::Self ? "'self'" : "'none'") +
         "; base-uri 'none'; form-action 'none'; frame-src 'none'; frame-ancestors 'none'; object-src 'none'";
}

}  // namespace cw::shell
