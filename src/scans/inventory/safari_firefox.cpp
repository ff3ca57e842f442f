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
void read_history(const fs::path& file, browsers::Engine engine, BrowserScan& out) {
  read_store(file, sanitize_utf8(file.filename().native()), CopyWarning::Silent, out,
             [&](sqlite3* db, browsers::DamageNote& damage) { read_history_figures(db, engine, out, damage); });
}

}  // namespace

BrowserScan scan_safari(const EventBus& events) {
  const std::string_view name = browsers::display_name(BrowserKind::Safari);
  BrowserScan out = not_installed(name);
  const auto file = platform::location(browsers::profile_location(BrowserKind::Safari));
  if (!file || !path_exists(*file)) return out;
  out.installed = true;
  out.profile_path = utf8_path(file->parent_path());
  emit_progress(events, active_resource(stage::BROWSERS, std::string(name), std::string(LABEL_SAFARI_HISTORY)));
  read_history(*file, browsers::Engine::Safari, out);
  return out;
}

BrowserScan scan_firefox(const EventBus& events) {
  const std::string_view name = browsers::display_name(BrowserKind::Firefox);
  BrowserScan out = not_installed(name);
  const auto profiles = platform::location(browsers::profile_location(BrowserKind::Firefox));
  if (!profiles) return out;
  const auto profile = browsers::choose_firefox_profile(*profiles);
  if (!profile) return out;
  out.installed = true;
  out.profile_path = utf8_path(*profile);
  emit_progress(events, active_resource(stage::BROWSERS, std::string(name), std::string(LABEL_FIREFOX_HISTORY)));
  read_history(*profile / browsers::FIREFOX_HISTORY_FILE, browsers::Engine::Firefox, out);
  return out;
}

}  // namespace cw::inventory
