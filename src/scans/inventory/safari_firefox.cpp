#include "scans/inventory/safari_firefox.h"

#include "base/files.h"
#include "base/platform.h"
#include "base/text.h"
#include "browsers/catalog.h"
#include "browsers/stores.h"
#include "scans/inventory/chromium_profile.h"
#include "scans/inventory/kept_traces.h"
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

namespace {

// One Firefox profile's stores, announced before any is read, with the
// Chromium family's warning rules: a failed copy of the history or cookie
// store is named, one of the login or form store is not; a store that opens
// but reads as damaged always is.
void add_firefox_profile(const browsers::FirefoxStores& stores, BrowserScan& out, ProfileTally& tally,
                         const EventBus& events) {
  auto announce = [&](bool present, std::string_view label) {
    if (present) emit_progress(events, active_resource(stage::BROWSERS, out.browser, std::string(label)));
  };
  announce(true, LABEL_FIREFOX_HISTORY);
  announce(stores.cookies.has_value(), LABEL_COOKIES);
  announce(stores.logins_db || stores.logins_json, LABEL_LOGINS);
  announce(stores.form_history.has_value(), LABEL_FORM_DATA);

  read_store(*stores.places, "places.sqlite", CopyWarning::Warn, out, [&](sqlite3* db, browsers::DamageNote& damage) {
    read_history_figures(db, *stores.places, browsers::Engine::Firefox, out, tally, damage);
  });
  if (stores.cookies)
    read_store(*stores.cookies, "cookies.sqlite", CopyWarning::Warn, out, [&](sqlite3* db, browsers::DamageNote& damage) {
      browsers::read_firefox_cookie_hosts(db, [&](std::string_view host) {
        add_to_host(tally.cookie_hosts, host, 1);
        ++out.cookies_total;
      });
      damage.check(db);
    });
  // Releases that keep a logins.db may still hold the logins in logins.json
  // (ESR 153 writes them there and leaves the database empty): the database
  // counts when it holds any, else the JSON file.
  std::uint64_t in_db = 0;
  if (stores.logins_db)
    read_store(*stores.logins_db, "logins.db", CopyWarning::Silent, out, [&](sqlite3* db, browsers::DamageNote& damage) {
      in_db = browsers::count_firefox_logins(db);
      damage.check(db);
    });
  out.passwords_count += in_db;
  if (in_db == 0 && stores.logins_json) {
    const auto counted = browsers::count_firefox_logins_json(*stores.logins_json);
    out.passwords_count += counted.count;
    if (counted.error) out.warnings.push_back("read logins.json: " + *counted.error);
  }
  if (stores.form_history)
    read_store(*stores.form_history, "formhistory.sqlite", CopyWarning::Silent, out,
               [&](sqlite3* db, browsers::DamageNote& damage) {
                 out.autofill_entries += browsers::count_firefox_form_entries(db);
                 damage.check(db);
                 browsers::read_firefox_searchbar(db, [&](std::string&& query, std::optional<std::int64_t> when) {
                   add_search(out, std::move(query), when);
                 });
                 damage.check(db);
               });
}

}  // namespace

BrowserScan scan_firefox(const EventBus& events, BrowserKind kind) {
  const std::string_view name = browsers::display_name(kind);
  BrowserScan out = not_installed(name);
  ProfileTally tally;
  for (const auto& profile : browsers::installed_profiles(kind)) {
    const auto stores = browsers::find_firefox_stores(profile.folder);
    if (!stores.places) continue;
    if (!out.installed) {
      out.installed = true;
      out.profile_path = utf8_path(profile.folder);
    }
    out.profiles.push_back(profile.name);
    add_firefox_profile(stores, out, tally, events);
    add_kept_traces(browsers::Engine::Firefox, profile.folder, profile.name, out);
  }
  finish_record(out, tally);
  return out;
}

}  // namespace cw::inventory
