// The browser catalog's table, its look-ups and the profile lists.
#include "browsers/catalog.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "base/files.h"
#include "base/json.h"
#include "base/text.h"

namespace cw::browsers {

using platform::Loc;

namespace {

constexpr BrowserHome CHROME_HOMES[] = {{Loc::ChromeData, "", Loc::ChromeCacheRoot},
                                        {Loc::ChromeFlatpak, "Flatpak", Loc::ChromeFlatpakCacheRoot}};
constexpr BrowserHome CHROMIUM_HOMES[] = {{Loc::ChromiumData, "", Loc::ChromiumCacheRoot},
                                          {Loc::ChromiumFlatpak, "Flatpak", Loc::ChromiumFlatpakCacheRoot},
                                          {Loc::ChromiumSnap, "Snap", Loc::ChromiumSnapCacheRoot}};
constexpr BrowserHome EDGE_HOMES[] = {{Loc::EdgeData, "", Loc::EdgeCacheRoot},
                                      {Loc::EdgeFlatpak, "Flatpak", Loc::EdgeFlatpakCacheRoot}};
constexpr BrowserHome BRAVE_HOMES[] = {{Loc::BraveData, "", Loc::BraveCacheRoot},
                                       {Loc::BraveFlatpak, "Flatpak", Loc::BraveFlatpakCacheRoot},
                                       {Loc::BraveSnap, "Snap", Loc::BraveSnapCacheRoot}};
constexpr BrowserHome OPERA_HOMES[] = {{Loc::OperaData, "", Loc::OperaCacheRoot},
                                       {Loc::OperaFlatpak, "Flatpak", Loc::OperaFlatpakCacheRoot},
                                       {Loc::OperaSnap, "Snap", Loc::OperaSnapCacheRoot}};
constexpr BrowserHome VIVALDI_HOMES[] = {{Loc::VivaldiData, "", Loc::VivaldiCacheRoot},
                                         {Loc::VivaldiFlatpak, "Flatpak", Loc::VivaldiFlatpakCacheRoot},
                                         {Loc::VivaldiSnap, "Snap", Loc::VivaldiSnapCacheRoot}};
constexpr BrowserHome ARC_HOMES[] = {{Loc::ArcData, "", Loc::ArcCacheRoot}};
constexpr BrowserHome SAFARI_HOMES[] = {{Loc::SafariHistory, ""}};
constexpr BrowserHome FIREFOX_HOMES[] = {
    {Loc::FirefoxData, ""}, {Loc::FirefoxXdg, "XDG"}, {Loc::FirefoxFlatpak, "Flatpak"}, {Loc::FirefoxSnap, "Snap"}};

// Profile lists are small; a larger file is not one.
constexpr std::uintmax_t MAX_LIST_BYTES = 16u << 20;

std::optional<std::string> read_small_file(const fs::path& file) {
  const auto size = followed_size(file);
  if (!size || *size > MAX_LIST_BYTES) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool holds_profile_files(const fs::path& folder) {
  return path_exists(folder / "History") || path_exists(folder / "Preferences");
}

// A name usable as one folder below another: not empty, no "/", not "." or "..".
bool plain_folder_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// "Profile N" -> N.
std::optional<unsigned long> profile_number(std::string_view name) {
  constexpr std::string_view prefix = "Profile ";
  if (!name.starts_with(prefix) || name.size() == prefix.size() || name.size() > prefix.size() + 9) return std::nullopt;
  unsigned long n = 0;
  for (char c : name.substr(prefix.size())) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<unsigned long>(c - '0');
  }
  return n;
}

// "Default" first, then "Profile N" by number, then the rest by name.
bool chromium_order(const std::string& a, const std::string& b) {
  auto rank = [](const std::string& n) { return n == "Default" ? 0 : profile_number(n) ? 1 : 2; };
  const int ra = rank(a), rb = rank(b);
  if (ra != rb) return ra < rb;
  if (ra == 1) return *profile_number(a) < *profile_number(b);
  return a < b;
}

// The profile folder names of "Local State" (profile.info_cache), or nothing
// when the file is missing, unreadable or has no such list.
std::optional<std::vector<std::string>> local_state_profiles(const fs::path& data) {
  const auto text = read_small_file(data / "Local State");
  if (!text) return std::nullopt;
  const Json state = Json::parse(*text, nullptr, false);
  if (!state.is_object()) return std::nullopt;
  const auto profile = state.find("profile");
  if (profile == state.end() || !profile->is_object()) return std::nullopt;
  const auto cache = profile->find("info_cache");
  if (cache == profile->end() || !cache->is_object()) return std::nullopt;
  std::vector<std::string> names;
  for (auto it = cache->begin(); it != cache->end(); ++it)
    if (plain_folder_name(it.key())) names.push_back(it.key());
  return names;
}

struct IniProfile {
  std::string name;
  std::string path;
  bool relative = true;
};

// The [Profile...] sections of a profiles.ini, in file order.
std::vector<IniProfile> read_profiles_ini(std::string_view text) {
  std::vector<IniProfile> out;
  bool in_profile = false;
  while (!text.empty()) {
    const auto eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with('[')) {
      in_profile = line.starts_with("[Profile") && line.ends_with(']');
      if (in_profile) out.emplace_back();
      continue;
    }
    if (!in_profile) continue;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, eq);
    const std::string_view value = line.substr(eq + 1);
    if (key == "Name") out.back().name = value;
    else if (key == "Path") out.back().path = value;
    else if (key == "IsRelative") out.back().relative = value != "0";
  }
  return out;
}

// A relative profile path that stays below its folder.
bool stays_below(const fs::path& rel) {
  if (rel.empty() || rel.is_absolute()) return false;
  for (const auto& part : rel)
    if (part == "..") return false;
  return true;
}

std::string labelled(std::string name, std::string_view home_kind) {
  if (!home_kind.empty()) name += " (" + std::string(home_kind) + ")";
  return name;
}

bool already_listed(const std::vector<BrowserProfile>& list, const fs::path& folder) {
  std::error_code ec;
  for (const auto& p : list)
    if (p.folder == folder || fs::equivalent(p.folder, folder, ec)) return true;
  return false;
}

}  // namespace

const std::array<BrowserInfo, 9> BROWSERS = {{
    {BrowserKind::Chrome, "Chrome", "Chrome", Engine::Chromium, CHROME_HOMES},
    {BrowserKind::Chromium, "Chromium", "Chromium", Engine::Chromium, CHROMIUM_HOMES},
    {BrowserKind::Edge, "Microsoft Edge", "Edge", Engine::Chromium, EDGE_HOMES},
    {BrowserKind::Brave, "Brave", "Brave", Engine::Chromium, BRAVE_HOMES},
    {BrowserKind::Opera, "Opera", "Opera", Engine::Chromium, OPERA_HOMES},
    {BrowserKind::Vivaldi, "Vivaldi", "Vivaldi", Engine::Chromium, VIVALDI_HOMES},
    {BrowserKind::Arc, "Arc", "Arc", Engine::Chromium, ARC_HOMES},
    {BrowserKind::Safari, "Safari", "Safari", Engine::Safari, SAFARI_HOMES},
    {BrowserKind::Firefox, "Firefox", "Firefox", Engine::Firefox, FIREFOX_HOMES},
}};

const BrowserInfo& info(BrowserKind kind) { return BROWSERS[static_cast<std::size_t>(kind)]; }

std::string_view display_name(BrowserKind kind) { return info(kind).name; }

std::vector<fs::path> installed_homes(BrowserKind kind) {
  std::vector<fs::path> out;
  for (const BrowserHome& home : info(kind).homes) {
    auto p = platform::location(home.data);
    std::error_code ec;
    // Any kind of entry counts, including a dangling link.
    if (p && fs::exists(fs::symlink_status(*p, ec))) out.push_back(std::move(*p));
  }
  return out;
}

std::vector<BrowserProfile> chromium_profiles_in(const fs::path& data) {
  std::vector<BrowserProfile> out;
  if (holds_profile_files(data)) out.push_back({sanitize_utf8(data.filename().native()), data, {}});
  std::vector<std::string> names;
  if (auto listed = local_state_profiles(data)) {
    for (auto& name : *listed)
      if (is_folder(data / name)) names.push_back(std::move(name));
  } else {
    for (const fs::path& entry : list_folder(data)) {
      std::string name = entry.filename().native();
      if ((name == "Default" || profile_number(name)) && is_folder(entry) && holds_profile_files(entry))
        names.push_back(std::move(name));
    }
    // A bare "Default" folder still is the default profile when nothing else is.
    if (names.empty() && out.empty() && is_folder(data / "Default")) names.push_back("Default");
  }
  std::sort(names.begin(), names.end(), chromium_order);
  for (auto& name : names) out.push_back({sanitize_utf8(name), data / name, {}});
  return out;
}

std::vector<BrowserProfile> firefox_profiles_in(const fs::path& root) {
  std::vector<BrowserProfile> out;
  if (const auto ini = read_small_file(root / "profiles.ini")) {
    for (const IniProfile& p : read_profiles_ini(*ini)) {
      fs::path folder(p.path);
      if (p.relative) {
        if (!stays_below(folder)) continue;
        folder = root / folder;
      } else if (!folder.is_absolute()) {
        continue;
      }
      if (!is_folder(folder)) continue;
      std::string name = p.name.empty() ? folder.filename().native() : p.name;
      out.push_back({sanitize_utf8(name), std::move(folder), {}});
    }
    if (!out.empty()) return out;
  }
  for (const fs::path& dir : {root, root / "Profiles"})
    for (fs::path& entry : list_folder(dir))
      if (path_exists(entry / FIREFOX_HISTORY_FILE) && !is_folder(entry / FIREFOX_HISTORY_FILE))
        out.push_back({sanitize_utf8(entry.filename().native()), std::move(entry), {}});
  return out;
}

fs::path history_database(BrowserKind kind, const BrowserProfile& profile) {
  switch (info(kind).engine) {
    case Engine::Chromium:
      return profile.folder / "History";
    case Engine::Firefox:
      return profile.folder / FIREFOX_HISTORY_FILE;
    case Engine::Safari:
      break;
  }
  return profile.folder / "History.db";
}

std::vector<BrowserProfile> installed_profiles(BrowserKind kind) {
  const BrowserInfo& b = info(kind);
  std::vector<BrowserProfile> out;
  for (const BrowserHome& home : b.homes) {
    const auto data = platform::location(home.data);
    if (!data) continue;
    std::vector<BrowserProfile> found;
    switch (b.engine) {
      case Engine::Chromium:
        found = chromium_profiles_in(*data);
        break;
      case Engine::Firefox:
        found = firefox_profiles_in(*data);
        break;
      case Engine::Safari:
        if (path_exists(*data)) found.push_back({"Default", data->parent_path(), {}});
        break;
    }
    const auto cache_root = home.cache ? platform::location(*home.cache) : std::nullopt;
    for (auto& p : found) {
      if (already_listed(out, p.folder)) continue;
      if (cache_root) {
        const fs::path rel = p.folder == *data ? fs::path() : p.folder.lexically_relative(*data);
        p.cache = (rel.empty() ? *cache_root : *cache_root / rel) / "Cache" / "Cache_Data";
      }
      p.name = labelled(std::move(p.name), home.kind);
      out.push_back(std::move(p));
    }
  }
  return out;
}

}  // namespace cw::browsers
