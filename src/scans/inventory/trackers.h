// The built-in list of tracking and advertising hosts that cookie hosts are
// tested against. Counting uses a plain, case-sensitive substring test;
// deciding what an erase deletes uses the host itself: an entry or a
// subdomain of one.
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

// The entry that `host` (lower-case, without leading dots) is, or lies
// below ("stats.doubleclick.net"); never one it merely contains
// ("dubbing.community.test" is not "bing.com").
std::optional<std::string_view> tracker_domain_of(std::string_view host);

}  // namespace cw::inventory
