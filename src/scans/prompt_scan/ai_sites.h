// The fixed tables of the prompt scan: the AI chat web sites, the order in
// which the catalog's Chromium-family browsers are searched for their traces,
// and the AI desktop apps' local sources. Constant data; the lookups here
// never touch files except to test that a profile folder exists.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/platform.h"
#include "browsers/catalog.h"

namespace cw::prompt_scan {

namespace fs = std::filesystem;

struct AiSite {
  std::string_view host;  // bare lower-case host name
  std::string_view label;
  std::string_view emoji;
};

// Searched in this order; the first matching row wins.
extern const std::array<AiSite, 11> AI_SITES;

// The Chromium-family browsers searched for AI traces first, in search order
// (the catalog's other Chromium-family rows follow in catalog order).
extern const std::array<browsers::BrowserKind, 7> TRACE_BROWSERS;

// One Chromium-family profile to search (absolute folders); `name` is the
// browser's short name from the catalog, `profile` the profile's name
// (browsers::BrowserProfile::name); `cache_dir` is empty when the layout
// names no disk cache for it.
struct ChromiumProfile {
  std::string name;
  std::string profile;
  fs::path profile_dir;
  fs::path cache_dir;
};

// Every profile (browsers::installed_profiles) of TRACE_BROWSERS, then of
// the catalog's other Chromium-family rows, that is a folder, in that order;
// empty without a home folder.
std::vector<ChromiumProfile> chromium_profiles();

// The first site whose host occurs in `text` (case-sensitive), or null.
const AiSite* first_site_in(std::string_view text);

// An AI desktop app's folder below the home folder (sources 3 to 9).
struct AppSource {
  std::string_view source;
  std::string_view label;
  std::string_view emoji;
  platform::Loc folder;
  // The label on the Linux layout where it differs (no "Mac app" there).
  std::string_view linux_label = {};
};

// The label of an app source on the active layout.
std::string_view app_source_label(const AppSource& src);

extern const std::array<AppSource, 7> APP_SOURCES;

// An AI desktop app's folder inside the per-user system cache folder
// (sources 10 to 13), in the order of ai_tools::SYSTEM_CACHE_FOLDERS.
struct SystemCacheSource {
  std::string_view source;
  std::string_view label;
  std::string_view emoji;
};

extern const std::array<SystemCacheSource, 4> SYSTEM_CACHE_SOURCES;

}  // namespace cw::prompt_scan
