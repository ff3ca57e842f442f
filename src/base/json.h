// Order-preserving JSON for every record the back end writes, and the one way
// to turn it into text: invalid UTF-8 read from foreign files is replaced,
// never thrown on.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace cw {

using Json = nlohmann::ordered_json;

// Serialises compactly; bad UTF-8 sequences become U+FFFD.
std::string dump_json(const Json& value);
// Same, indented by two spaces (for people).
std::string dump_json_pretty(const Json& value);

// null for an absent optional, the value otherwise.
template <typename T>
Json opt_json(const std::optional<T>& v) {
  return v ? Json(*v) : Json(nullptr);
}

// Replaces invalid UTF-8 sequences in raw bytes with U+FFFD.
std::string sanitize_utf8(std::string_view bytes);

}  // namespace cw
