#include "scans/inventory/chromium_profile.h"

#include <algorithm>

#include "base/files.h"
#include "browsers/stores.h"
#include "scans/inventory/history_figures.h"
#include "scans/inventory/kept_traces.h"
#include "scans/inventory/store_read.h"

namespace cw::inventory {

namespace {

namespace fs = std::filesystem;

// Adds one profile's stores to `out`, announcing each store before any is read.
void add_profile(const fs::path& profile, BrowserScan& out, ProfileTally& tally, const EventBus& events) {
  const browsers::ProfileStores stores = browsers::find_stores(profile);
  auto announce = [&](const std::optional<fs::path>& store, std::string_view label) {
    if (store) emit_progress(events, active_resource(stage::BROWSERS, out.browser, std::string(label)));
  };
  announce(stores.history, LABEL_HISTORY);
  announce(stores.cookies, LABEL_COOKIES);
  announce(stores.logins, LABEL_LOGINS);
  announce(stores.web_data, LABEL_FORM_DATA);

  // A failed copy of the login and form-data stores stays silent; every
  // store that opens but reads as damaged is named.
  if (stores.history)
    read_store(*stores.history, "History", CopyWarning::Warn, out, [&](sqlite3* db, browsers::DamageNote& damage) {
      read_history_figures(db, *stores.history, browsers::Engine::Chromium, out, tally, damage);
    });
  if (stores.cookies)
    read_store(*stores.cookies, "Cookies", CopyWarning::Warn, out, [&](sqlite3* db, browsers::DamageNote& damage) {
      browsers::read_cookie_hosts(db, [&](std::string_view host) {
        add_to_host(tally.cookie_hosts, host, 1);
        ++out.cookies_total;
      });
      damage.check(db);
    });
  if (stores.logins)
    read_store(*stores.logins, "Login Data", CopyWarning::Silent, out, [&](sqlite3* db, browsers::DamageNote& damage) {
      out.passwords_count += browsers::count_logins(db);
      damage.check(db);
    });
  if (stores.web_data)
    read_store(*stores.web_data, "Web Data", CopyWarning::Silent, out, [&](sqlite3* db, browsers::DamageNote& damage) {
      out.autofill_entries += browsers::count_autofill(db);
      damage.check(db);
    });
}

}  // namespace

BrowserScan scan_one(browsers::BrowserKind kind, const EventBus& events) {
  BrowserScan out = not_installed(browsers::display_name(kind));
  const auto homes = browsers::installed_homes(kind);
  if (homes.empty()) return out;
  out.installed = true;
  const auto profiles = browsers::installed_profiles(kind);
  out.profile_path = utf8_path(profiles.empty() ? homes.front() : profiles.front().folder);
  ProfileTally tally;
  for (const auto& profile : profiles) {
    add_profile(profile.folder, out, tally, events);
    add_kept_traces(browsers::Engine::Chromium, profile.folder, profile.name, out);
    out.profiles.push_back(profile.name);
  }
  finish_record(out, tally);
  return out;
}

}  // namespace cw::inventory
