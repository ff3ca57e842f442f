// The built-in list of tracking and advertising hosts that cookie hosts are
// tested against. Data only; matching is a plain, case-sensitive substring test.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace cw::inventory {

inline constexpr std::size_t TRACKER_HOST_COUNT = 43;

// In the fixed order in which a cookie host is tested.
extern const std::array<std::string_view, TRACKER_HOST_COUNT> TRACKER_HOSTS;

// The first entry of the list that occurs anywhere inside `host`.
std::optional<std::string_view> matching_tracker(std::string_view host);

}  // namespace cw::inventory
