// Telling a sentence a person typed from code, markup, JSON or binary noise,
// and shortening findings for display. Pure functions; no I/O.
#pragma once

#include <string>
#include <string_view>

namespace cw::prompt_scan {

inline constexpr std::size_t MIN_PROMPT_BYTES = 30;
inline constexpr std::size_t DISPLAY_BYTES = 280;

// True when the text reads like a prompt a person typed: long enough, not
// starting like a command, tag, JSON or code, little markup, mostly letters
// and spaces, and two different English function words ("how", "are",
// "me", "without"...) standing in it as words, wherever they stand.
bool looks_like_human_prompt(std::string_view text);

// Which of those tests a text fails first ("too short", "starts like code",
// "markup", "few letters", "few marker words"), or empty when it passes;
// the same verdict as looks_like_human_prompt, by the slower way, for
// measuring the heuristic.
std::string_view human_prompt_refusal(std::string_view text);

// At most 280 bytes unchanged; longer texts are cut on a character boundary
// and get "…" appended.
std::string truncate_for_display(std::string_view text);

}  // namespace cw::prompt_scan
