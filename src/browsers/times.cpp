#include "browsers/times.h"

#include <cmath>
#include <limits>

namespace cw::browsers {

std::optional<std::int64_t> chromium_time_to_unix(std::int64_t micros_since_1601) {
  if (micros_since_1601 < 1) return std::nullopt;
  // No overflow: the value is positive, so subtracting the offset stays in range.
  return (micros_since_1601 - CHROMIUM_EPOCH_OFFSET_US) / 1000000;
}

std::optional<std::int64_t> safari_time_to_unix(double seconds_since_2001) {
  if (!(seconds_since_2001 > 0)) return std::nullopt;  // also NaN
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  // 2^63 as a double; anything at or above it saturates.
  constexpr double kLimit = 9223372036854775808.0;
  const std::int64_t whole = seconds_since_2001 >= kLimit ? kMax
                                                          : static_cast<std::int64_t>(std::trunc(seconds_since_2001));
  if (whole > kMax - SAFARI_EPOCH_OFFSET_S) return kMax;
  return whole + SAFARI_EPOCH_OFFSET_S;
}

std::optional<std::int64_t> firefox_time_to_unix(std::int64_t micros_since_1970) {
  if (micros_since_1970 <= 0) return std::nullopt;
  return micros_since_1970 / 1000000;
}

std::optional<double> years_span(std::optional<std::int64_t> oldest, std::optional<std::int64_t> newest) {
  if (!oldest || !newest) return std::nullopt;
  // Widened so that no pair of 64-bit times can overflow the difference.
  const auto diff = static_cast<__int128>(*newest) - static_cast<__int128>(*oldest);
  return std::round(static_cast<double>(diff) / SECONDS_PER_YEAR * 10.0) / 10.0;
}

}  // namespace cw::browsers
