// Small pieces the AI-tool readers share: walking a buffer line by line and
// reading a time from a JSON value. Pure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace cw::ai_tools {

// The line starting at `pos` (without its newline or a carriage return before
// it); `pos` moves past the newline.
std::string_view next_line(std::string_view bytes, std::size_t& pos);

// A time stored as a number (seconds, or milliseconds past the year 33658)
// or as ISO 8601 text; nothing for anything else.
std::optional<std::int64_t> json_time(const nlohmann::json& value);

}  // namespace cw::ai_tools
