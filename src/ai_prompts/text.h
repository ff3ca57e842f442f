// Small Unicode text helpers for the prompt scan: full lower-casing, white
// space trimming, file-name extensions. Input need not be valid UTF-8; these
// never throw and never drop bytes they do not understand.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cw::ai_prompts {

bool is_ascii(std::string_view s);
// ASCII letters only.
std::string ascii_lower(std::string_view s);
// Full Unicode lower-casing (root locale); ill-formed bytes pass through.
std::string lower_full(std::string_view s);
// Removes leading (and with trim_both, trailing) Unicode white space.
std::string_view trim_unicode_space(std::string_view s, bool trim_both);
// The first n code points (an ill-formed byte counts as one).
std::string_view first_code_points(std::string_view s, std::size_t n);
// The part after the last dot of a file name; none when there is no dot or
// the only dot is the first character.
std::optional<std::string_view> extension_of(std::string_view name);

}  // namespace cw::ai_prompts
