#include "scans/inventory/chromium_profile.h"

#include <algorithm>

#include "base/files.h"
#include "browsers/stores.h"
#include "scans/inventory/history_figures.h"
#include "scans/inventory/store_read.h"
#include "scans/inventory/trackers.h"

namespace cw::inventory {

namespace {

namespace fs = std::filesystem;

void read_cookies(sqlite3* db, browsers::DamageNote& damage, BrowserScan& out) {
  HostCounts hosts;
  browsers::read_cookie_hosts(db, [&](std::string_view host) {
    add_to_host(hosts, host, 1);
    ++out.cookies_total;
  });
  damage.check(db);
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

  // A failed copy of the login and form-data stores stays silent; every
  // store that opens but reads as damaged is named.
  if (stores.history)
    read_store(*stores.history, "History", CopyWarning::Warn, out, [&](sqlite3* db, browsers::DamageNote& damage) {
      read_history_figures(db, browsers::Engine::Chromium, out, damage);
    });
  if (stores.cookies)
    read_store(*stores.cookies, "Cookies", CopyWarning::Warn, out,
               [&](sqlite3* db, browsers::DamageNote& damage) { read_cookies(db, damage, out); });
  if (stores.logins)
    read_store(*stores.logins, "Login Data", CopyWarning::Silent, out, [&](sqlite3* db, browsers::DamageNote& damage) {
      out.passwords_count = browsers::count_logins(db);
      damage.check(db);
    });
  if (stores.web_data)
    read_store(*stores.web_data, "Web Data", CopyWarning::Silent, out, [&](sqlite3* db, browsers::DamageNote& damage) {
      out.autofill_entries = browsers::count_autofill(db);
      damage.check(db);
    });
  return out;
}

BrowserScan scan_one(browsers::BrowserKind kind, const EventBus& events) {
  const auto profile = browsers::profile_dir(kind);
  if (!profile) return not_installed(browsers::display_name(kind));
  return scan_chromium_profile(browsers::display_name(kind), *profile, events);
}

}  // namespace cw::inventory
