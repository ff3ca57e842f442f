// UTF-8 checks and repair for bytes read from foreign files and pipes: each
// maximal invalid subpart becomes one U+FFFD, as browsers decode.
#pragma once

#include <string>
#include <string_view>

namespace cw {

// True when `in` is well-formed UTF-8 (no overlongs, surrogates or code
// points above U+10FFFF).
bool is_valid_utf8(std::string_view in);

// Appends `in` with each maximal invalid subpart replaced by U+FFFD.
void append_utf8_repaired(std::string_view in, std::string& out);

// `in` with each maximal invalid subpart replaced by U+FFFD.
std::string sanitize_utf8(std::string_view in);

}  // namespace cw
