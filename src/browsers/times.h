// Each browser store's own time base converted to Unix seconds, and the
// history span in years. Pure arithmetic: never overflows, never throws.
// A time the store never set (0, or a negative number) is an unknown time, an
// ordinary answer and not a failure, so these answer std::optional (the
// convention in base/result.h).
// Formats: docs/formats.md, "Chromium History", "Safari History.db", "Firefox places.sqlite".
#pragma once

#include <cstdint>
#include <optional>

namespace cw::browsers {

// Microseconds between 1601-01-01 and 1970-01-01 (Chromium's epoch offset).
inline constexpr std::int64_t CHROMIUM_EPOCH_OFFSET_US = 11644473600000000;
// Seconds between 1970-01-01 and 2001-01-01 (Safari's epoch offset).
inline constexpr std::int64_t SAFARI_EPOCH_OFFSET_S = 978307200;
// A year of 365.25 days, in seconds.
inline constexpr double SECONDS_PER_YEAR = 3.15576e7;

// Chromium: integer microseconds since 1601. Absent below 1.
std::optional<std::int64_t> chromium_time_to_unix(std::int64_t micros_since_1601);
// Safari: float seconds since 2001, truncated toward zero (saturating at the
// 64-bit limits). Absent unless greater than 0.
std::optional<std::int64_t> safari_time_to_unix(double seconds_since_2001);
// Firefox: integer microseconds since 1970. Absent unless greater than 0.
std::optional<std::int64_t> firefox_time_to_unix(std::int64_t micros_since_1970);

// Years from oldest to newest with one decimal (halves away from zero);
// absent unless both ends are known.
std::optional<double> years_span(std::optional<std::int64_t> oldest, std::optional<std::int64_t> newest);

}  // namespace cw::browsers
