// Request encoding and answer parsing for the classifier helper's protocol.
// Must never throw on anything the helper writes.
#include "classifier/protocol.h"

namespace cw::classifier {

namespace {

constexpr std::string_view WHITE_SPACE = " \t\n\r\f\v";

std::string_view trim(std::string_view s) {
  auto first = s.find_first_not_of(WHITE_SPACE);
  if (first == std::string_view::npos) return {};
  auto last = s.find_last_not_of(WHITE_SPACE);
  return s.substr(first, last - first + 1);
}

// Absent or null → nothing; a string → its value; anything else fails.
bool read_text(const Json& object, const char* name, std::optional<std::string>& out) {
  auto it = object.find(name);
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

}  // namespace

std::string encode_request_line(std::string_view id, std::string_view prompt) {
  Json request = Json::object();
  request["id"] = std::string(id);
  request["prompt"] = std::string(prompt);
  return dump_json(request);
}


std::optional<ClassifyResponse> parse_response_line(std::string_view line) {
  if (!is_valid_utf8(line)) return std::nullopt;
  Json value = Json::parse(trim(line), nullptr, /*allow_exceptions=*/false);
  if (!value.is_object()) return std::nullopt;  // also a discarded parse

  ClassifyResponse response;
  auto id = value.find("id");
  if (id == value.end() || !id->is_string()) return std::nullopt;
  response.id = id->get<std::string>();
  auto available = value.find("available");
  if (available == value.end() || !available->is_boolean()) return std::nullopt;
  response.available = available->get<bool>();

  auto score = value.find("score");
  if (score != value.end() && !score->is_null()) {
    if (!score->is_number_integer()) return std::nullopt;  // floats such as 7.5
    if (score->is_number_unsigned()) {
      auto v = score->get<std::uint64_t>();
      if (v > 255) return std::nullopt;
      response.score = static_cast<std::uint8_t>(v);
    } else {
      auto v = score->get<std::int64_t>();
      if (v < 0 || v > 255) return std::nullopt;
      response.score = static_cast<std::uint8_t>(v);
    }
  }
  if (!read_text(value, "category", response.category) || !read_text(value, "reason", response.reason) ||
      !read_text(value, "error", response.error))
    return std::nullopt;
  return response;
}

}  // namespace cw::classifier
