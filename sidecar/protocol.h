// The helper's side of the line protocol: decoding one request line and
// encoding one response line. Pure functions; encoding never throws and never
// writes null for a member without value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cw::classifier {

struct ClassifyRequest {
  std::string id;
  std::string prompt;
};

struct ClassifyResponse {
  std::string id;
  bool available = false;
  std::optional<std::string> category;
  std::optional<std::int64_t> score;
  std::optional<std::string> reason;
  std::optional<std::string> error;
};

// One JSON object with string members "id" and "prompt" (others ignored);
// anything else, including an empty line, is no request.
std::optional<ClassifyRequest> decode_request(std::string_view line);

// Compact JSON in member order "id", "available", "category", "score",
// "reason", "error", absent members left out; no line feed. Invalid UTF-8 in
// a text becomes U+FFFD.
std::string encode_response(const ClassifyResponse& response);

}  // namespace cw::classifier
