// The fixed tables of the prompt scan: the AI chat web sites, the
// Chromium-family profiles searched for their traces, and the AI desktop
// apps' local sources. Constant data; the lookups here never touch files
// except to test that a profile folder exists.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/platform.h"

namespace cw::ai_prompts {

namespace fs = std::filesystem;

struct AiSite {
  std::string_view host;  // bare lower-case host name
  std::string_view label;
  std::string_view emoji;
};

// Searched in this order; the first matching row wins.
extern const std::array<AiSite, 11> AI_SITES;

struct ChromiumProfileRow {
  std::string_view name;
  platform::Loc profile;
  platform::Loc cache;
};

extern const std::array<ChromiumProfileRow, 6> CHROMIUM_PROFILE_ROWS;

// One Chromium-family profile to search (absolute folders).
struct ChromiumProfile {
  std::string name;
  fs::path profile_dir;
  fs::path cache_dir;
};

// The rows whose profile folder exists, in table order; empty without a
// home folder.
std::vector<ChromiumProfile> chromium_profiles();

// The first site whose host occurs in `text` (case-sensitive), or null.
const AiSite* first_site_in(std::string_view text);

// An AI desktop app's folder below the home folder (sources 3 to 9).
struct AppSource {
  std::string_view source;
  std::string_view label;
  std::string_view emoji;
  platform::Loc folder;
};

extern const std::array<AppSource, 7> APP_SOURCES;

// An AI desktop app's folder inside the per-user system cache folder
// (sources 10 to 13).
struct SystemCacheSource {
  std::string_view source;
  std::string_view label;
  std::string_view emoji;
  std::string_view folder;
};

extern const std::array<SystemCacheSource, 4> SYSTEM_CACHE_SOURCES;

}  // namespace cw::ai_prompts
