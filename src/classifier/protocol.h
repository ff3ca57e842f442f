// The application's side of the helper's line protocol: encoding a request
// line and reading an answer line. Pure functions that never throw; a line
// that breaks any reading rule is no answer.
#pragma once

#include "base/text.h"

#include <optional>
#include <string>
#include <string_view>

#include "classifier/classifier.h"

namespace cw::classifier {

// {"id":"<id>","prompt":"<prompt>"} without white space and without the line
// feed. Invalid UTF-8 in the prompt becomes U+FFFD.
std::string encode_request_line(std::string_view id, std::string_view prompt);

// One answer line (with or without its line feed): valid UTF-8 holding,
// between optional white space, exactly one JSON object with "id" a string,
// "available" a boolean, "score" absent, null or an integer 0-255, and the
// text members absent, null or strings. Other members are ignored.
std::optional<ClassifyResponse> parse_response_line(std::string_view line);

using cw::is_valid_utf8;

}  // namespace cw::classifier
