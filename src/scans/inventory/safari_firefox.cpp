#include "scans/inventory/safari_firefox.h"

#include "base/files.h"
#include "base/platform.h"
#include "base/snapshot.h"
#include "browsers/catalog.h"
#include "scans/inventory/history_figures.h"

namespace cw::inventory {

namespace {

namespace fs = std::filesystem;
using browsers::BrowserKind;

// Reads a history store through a snapshot; a failed copy or open leaves the
// figures at zero without a warning.
void read_history(const fs::path& file, browsers::Engine engine, BrowserScan& out) {
  Snapshot snap(file);
  if (snap.ok()) read_history_figures(snap.db(), engine, out);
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
