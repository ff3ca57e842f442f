// The supported Chromium-family browsers, where their profiles live, and the
// host extraction used for per-site counts.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/platform.h"

namespace cw::chromium {

namespace fs = std::filesystem;

enum class BrowserKind { Chrome, Edge, Brave, Opera, Vivaldi };

// Catalog order: the scan order everywhere.
inline constexpr std::array<BrowserKind, 5> ALL_BROWSER_KINDS = {
    BrowserKind::Chrome, BrowserKind::Edge, BrowserKind::Brave, BrowserKind::Opera,
    BrowserKind::Vivaldi};

std::string_view display_name(BrowserKind kind);
platform::Loc profile_location(BrowserKind kind);

// The profile folder, only when something exists there (a browser whose
// profile folder exists counts as installed).
std::optional<fs::path> profile_dir(BrowserKind kind);

// Strips leading "https://" repetitions, then "http://" repetitions, keeps the
// text before the first "/", then strips leading "www." repetitions.
std::string host_from_url(std::string_view url);
// The same host as a view into `url` (no copy).
std::string_view host_view(std::string_view url);

}  // namespace cw::chromium
