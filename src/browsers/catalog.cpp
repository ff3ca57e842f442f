// The browser catalog's table and its look-ups.
#include "browsers/catalog.h"

#include <sys/stat.h>

#include "base/files.h"

namespace cw::browsers {

using platform::Loc;

const std::array<BrowserInfo, 8> BROWSERS = {{
    {BrowserKind::Chrome, "Chrome", "Chrome", Engine::Chromium, Loc::ChromeProfile, Loc::ChromeProfile, Loc::ChromeCache},
    {BrowserKind::Edge, "Microsoft Edge", "Edge", Engine::Chromium, Loc::EdgeProfile, Loc::EdgeProfile, Loc::EdgeCache},
    {BrowserKind::Brave, "Brave", "Brave", Engine::Chromium, Loc::BraveProfile, Loc::BraveProfile, Loc::BraveCache},
    {BrowserKind::Opera, "Opera", "Opera", Engine::Chromium, Loc::OperaProfile, Loc::OperaDefaultProfile, Loc::OperaCache},
    {BrowserKind::Vivaldi, "Vivaldi", "Vivaldi", Engine::Chromium, Loc::VivaldiProfile, Loc::VivaldiProfile,
     Loc::VivaldiCache},
    {BrowserKind::Arc, "Arc", "Arc", Engine::Chromium, Loc::ArcProfile, Loc::ArcProfile, Loc::ArcCache},
    {BrowserKind::Safari, "Safari", "Safari", Engine::Safari, Loc::SafariHistory, std::nullopt, std::nullopt},
    {BrowserKind::Firefox, "Firefox", "Firefox", Engine::Firefox, Loc::FirefoxProfiles, std::nullopt, std::nullopt},
}};

const BrowserInfo& info(BrowserKind kind) { return BROWSERS[static_cast<std::size_t>(kind)]; }

std::string_view display_name(BrowserKind kind) { return info(kind).name; }

platform::Loc profile_location(BrowserKind kind) { return info(kind).data; }

std::optional<fs::path> profile_dir(BrowserKind kind) {
  auto p = platform::location(profile_location(kind));
  if (!p) return std::nullopt;
  std::error_code ec;
  // Any kind of entry counts, including a dangling link.
  if (!fs::exists(fs::symlink_status(*p, ec))) return std::nullopt;
  return p;
}

std::vector<fs::path> firefox_profiles(const fs::path& profiles) {
  std::vector<fs::path> out;
  for (auto& entry : list_folder(profiles))
    if (path_exists(entry / FIREFOX_HISTORY_FILE)) out.push_back(std::move(entry));
  return out;
}

std::optional<fs::path> choose_firefox_profile(const fs::path& profiles) {
  std::optional<fs::path> best;
  std::uintmax_t best_size = 0;
  for (auto& profile : firefox_profiles(profiles)) {
    struct stat st{};
    if (::stat((profile / FIREFOX_HISTORY_FILE).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const auto size = static_cast<std::uintmax_t>(st.st_size);
    if (!best || size > best_size) {
      best = std::move(profile);
      best_size = size;
    }
  }
  return best;
}

}  // namespace cw::browsers
