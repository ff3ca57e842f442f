// Request decoding and response encoding of the helper. Must never throw on
// any input line: a line that is not a request is simply not one.
#include "protocol.h"

#include <nlohmann/json.hpp>

namespace cw::classifier {

std::optional<ClassifyRequest> decode_request(std::string_view line) {
  auto value = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (!value.is_object()) return std::nullopt;  // also covers a discarded parse
  auto id = value.find("id");
  auto prompt = value.find("prompt");
  if (id == value.end() || !id->is_string()) return std::nullopt;
  if (prompt == value.end() || !prompt->is_string()) return std::nullopt;
  return ClassifyRequest{id->get<std::string>(), prompt->get<std::string>()};
}

std::string encode_response(const ClassifyResponse& response) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["id"] = response.id;
  out["available"] = response.available;
  if (response.category) out["category"] = *response.category;
  if (response.score) out["score"] = *response.score;
  if (response.reason) out["reason"] = *response.reason;
  if (response.error) out["error"] = *response.error;
  return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace cw::classifier
