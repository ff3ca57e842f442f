#include "scans/inventory/safari_firefox.h"

#include "base/files.h"
#include "base/platform.h"
#include "base/text.h"
#include "browsers/catalog.h"
#include "scans/inventory/history_figures.h"
#include "scans/inventory/store_read.h"

namespace cw::inventory {

namespace {

namespace fs = std::filesystem;
using browsers::BrowserKind;

// Reads a history store through a snapshot; a failed copy leaves the figures
// at zero without a warning, a failed open or a damaged store is named.
void read_history(const fs::path& file, browsers::Engine engine, BrowserScan& out, ProfileTally& tally) {
  read_store(file, sanitize_utf8(file.filename().native()), CopyWarning::Silent, out,
             [&](sqlite3* db, browsers::DamageNote& damage) { read_history_figures(db, file, engine, out, tally, damage); });
}

}  // namespace

BrowserScan scan_safari(const EventBus& events) {
  const std::string_view name = browsers::display_name(BrowserKind::Safari);
  BrowserScan out = not_installed(name);
  const auto file = browsers::data_location(BrowserKind::Safari);
  if (!file || !path_exists(*file)) return out;
  out.installed = true;
  out.profile_path = utf8_path(file->parent_path());
  out.profiles.push_back("Default");
  emit_progress(events, active_resource(stage::BROWSERS, std::string(name), std::string(LABEL_SAFARI_HISTORY)));
  ProfileTally tally;
  read_history(*file, browsers::Engine::Safari, out, tally);
  finish_record(out, tally);
  return out;
}

BrowserScan scan_firefox(const EventBus& events, BrowserKind kind) {
  const std::string_view name = browsers::display_name(kind);
  BrowserScan out = not_installed(name);
  ProfileTally tally;
  for (const auto& profile : browsers::installed_profiles(kind)) {
    const fs::path places = profile.folder / browsers::FIREFOX_HISTORY_FILE;
    if (!path_exists(places) || is_folder(places)) continue;
    if (!out.installed) {
      out.installed = true;
      out.profile_path = utf8_path(profile.folder);
    }
    out.profiles.push_back(profile.name);
    emit_progress(events, active_resource(stage::BROWSERS, std::string(name), std::string(LABEL_FIREFOX_HISTORY)));
    read_history(places, browsers::Engine::Firefox, out, tally);
  }
  finish_record(out, tally);
  return out;
}

}  // namespace cw::inventory
