// Text helpers for bytes read from foreign files, pipes and databases: UTF-8
// checks and repair (each maximal invalid subpart becomes one U+FFFD, as
// browsers decode), ASCII and Unicode lower-casing, trims, truncation on
// character boundaries, and the one way foreign text is made safe for a
// terminal. Input need not be valid UTF-8: nothing here throws on it or
// drops bytes it does not understand (except where it says it repairs them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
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

// True when every byte is below 0x80.
bool is_ascii(std::string_view s);

// ASCII letters only; every other byte is kept.
std::string ascii_lower(std::string_view s);
// The one case-insensitive comparison: equal (or a prefix) when ASCII letters
// are compared without case; every other byte must match exactly.
bool equal_nocase(std::string_view a, std::string_view b);
bool starts_with_nocase(std::string_view s, std::string_view prefix);
std::string ascii_upper(std::string_view s);

// Full Unicode lower-case mapping (root locale: no Turkish or Lithuanian
// rules, whatever the process locale) of UTF-8 text; ill-formed byte
// sequences pass through unchanged. ASCII text never reaches ICU.
std::string lower_full(std::string_view s);

// Without surrounding ASCII white space (" \t\n\r\f\v").
std::string_view trim_ascii(std::string_view s);
// Without leading, or leading and trailing, Unicode white space (the
// White_Space property; ill-formed bytes are not white space).
std::string_view trim_unicode_start(std::string_view s);
std::string_view trim_unicode(std::string_view s);

// The first n code points (an ill-formed byte counts as one).
std::string_view first_code_points(std::string_view s, std::size_t n);

// At most `max_bytes` of `text`, never splitting a multi-byte sequence, with
// "…" appended when anything was cut.
std::string truncate_utf8(std::string_view text, std::size_t max_bytes);

// Foreign text made harmless for a terminal: valid UTF-8 (bad sequences
// become U+FFFD), every control character - C0 (escape and bell included),
// DEL and C1 - shown as one space, so no escape or operating-system command
// sequence can reach the terminal; cut to `max_chars` characters with "…"
// when longer. Every foreign text a terminal report prints goes through here.
std::string terminal_safe(std::string_view text,
                          std::size_t max_chars = std::numeric_limits<std::size_t>::max());

// A count with its thousands grouped by commas: 12345 -> "12,345".
std::string grouped(std::uint64_t n);

// The UTC calendar date of a Unix time, year-month-day ("2024-03-09"), for
// any 64-bit time.
std::string utc_date(std::int64_t unix_seconds);

}  // namespace cw
