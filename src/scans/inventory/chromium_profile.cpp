#include "scans/inventory/chromium_profile.h"

#include <algorithm>

#include "base/files.h"
#include "base/snapshot.h"
#include "browsers/stores.h"
#include "scans/inventory/history_figures.h"
#include "scans/inventory/trackers.h"

namespace cw::inventory {

namespace {

namespace fs = std::filesystem;

// Adds "snapshot <name>: ..." or "open <name>: ..." for a failed store.
void warn(BrowserScan& out, const Snapshot& snap, std::string_view name) {
  const char* verb = snap.failure() == Snapshot::Failure::Snapshot ? "snapshot " : "open ";
  out.warnings.push_back(verb + std::string(name) + ": " + snap.error());
}

void read_cookies(const fs::path& file, BrowserScan& out) {
  Snapshot snap(file);
  if (!snap.ok()) return warn(out, snap, "Cookies");
  HostCounts hosts;
  browsers::read_cookie_hosts(snap.db(), [&](std::string_view host) {
    add_to_host(hosts, host, 1);
    ++out.cookies_total;
  });
  out.cookies_unique_domains = hosts.size();
  HostCounts trackers;
  for (const auto& [host, count] : hosts) {
    if (!matching_tracker(host)) continue;
    trackers.emplace(host, count);
    out.cookies_third_party_estimate += count;
  }
  for (auto& site : top_sites(trackers, TOP_TRACKERS_MAX))
    out.top_trackers.push_back({std::move(site.host), site.visit_count});
}

}  // namespace

BrowserScan scan_chromium_profile(std::string_view display_name, const fs::path& profile, const EventBus& events) {
  BrowserScan out = not_installed(display_name);
  out.installed = true;
  out.profile_path = utf8_path(profile);

  const browsers::ProfileStores stores = browsers::find_stores(profile);
  const std::string name(display_name);
  auto announce = [&](const std::optional<fs::path>& store, std::string_view label) {
    if (store) emit_progress(events, active_resource(stage::BROWSERS, name, std::string(label)));
  };
  announce(stores.history, LABEL_HISTORY);
  announce(stores.cookies, LABEL_COOKIES);
  announce(stores.logins, LABEL_LOGINS);
  announce(stores.web_data, LABEL_FORM_DATA);

  if (stores.history) {
    Snapshot snap(*stores.history);
    if (snap.ok()) read_history_figures(snap.db(), browsers::Engine::Chromium, out);
    else warn(out, snap, "History");
  }
  if (stores.cookies) read_cookies(*stores.cookies, out);
  if (stores.logins) {
    Snapshot snap(*stores.logins);
    if (snap.ok()) out.passwords_count = browsers::count_logins(snap.db());
  }
  if (stores.web_data) {
    Snapshot snap(*stores.web_data);
    if (snap.ok()) out.autofill_entries = browsers::count_autofill(snap.db());
  }
  return out;
}

BrowserScan scan_one(browsers::BrowserKind kind, const EventBus& events) {
  const auto profile = browsers::profile_dir(kind);
  if (!profile) return not_installed(browsers::display_name(kind));
  return scan_chromium_profile(browsers::display_name(kind), *profile, events);
}

}  // namespace cw::inventory
