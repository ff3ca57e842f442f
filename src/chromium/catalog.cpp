#include "chromium/catalog.h"

namespace cw::chromium {

std::string_view display_name(BrowserKind kind) {
  switch (kind) {
    case BrowserKind::Chrome: return "Chrome";
    case BrowserKind::Edge: return "Microsoft Edge";
    case BrowserKind::Brave: return "Brave";
    case BrowserKind::Opera: return "Opera";
    case BrowserKind::Vivaldi: return "Vivaldi";
  }
  return "Chrome";
}

platform::Loc profile_location(BrowserKind kind) {
  switch (kind) {
    case BrowserKind::Chrome: return platform::Loc::ChromeProfile;
    case BrowserKind::Edge: return platform::Loc::EdgeProfile;
    case BrowserKind::Brave: return platform::Loc::BraveProfile;
    case BrowserKind::Opera: return platform::Loc::OperaProfile;
    case BrowserKind::Vivaldi: return platform::Loc::VivaldiProfile;
  }
  return platform::Loc::ChromeProfile;
}

std::optional<fs::path> profile_dir(BrowserKind kind) {
  auto p = platform::location(profile_location(kind));
  if (!p) return std::nullopt;
  std::error_code ec;
  // Any kind of entry counts, including a dangling link.
  if (!fs::exists(fs::symlink_status(*p, ec))) return std::nullopt;
  return p;
}

namespace {
void strip_all(std::string_view& s, std::string_view prefix) {
  while (s.substr(0, prefix.size()) == prefix) s.remove_prefix(prefix.size());
}
}  // namespace

std::string_view host_view(std::string_view url) {
  strip_all(url, "https://");
  strip_all(url, "http://");
  url = url.substr(0, url.find('/'));
  strip_all(url, "www.");
  return url;
}

std::string host_from_url(std::string_view url) { return std::string(host_view(url)); }

}  // namespace cw::chromium
