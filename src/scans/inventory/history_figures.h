// The history part of a BrowserScan, for every engine: size and span, top
// sites, recent visits and recent searches (the Chromium family's search terms,
// Firefox's known engines' result pages), read from one
// open snapshot through the browsers' history reader, and the sums over a
// browser's profiles.
#pragma once

#include <sqlite3.h>

#include <filesystem>

#include "browsers/catalog.h"
#include "browsers/store_damage.h"
#include "scans/inventory/browser_scan.h"

namespace cw::inventory {

// What a browser's profiles add up to before the record's lists are cut:
// visits and cookies per host over every profile read so far.
struct ProfileTally {
  HostCounts sites;
  HostCounts cookie_hosts;
};

// Adds one profile's history figures to `out`: totals add up, oldest and
// newest widen, recent visits and searches are appended and the visits per
// host go to `tally`. `db` is the open copy of `file` (the store's own
// path names it to the history reader). `damage` notes the first read that SQLite refused as
// damaged (the figures keep what was read).
void read_history_figures(sqlite3* db, const std::filesystem::path& file, browsers::Engine engine, BrowserScan& out,
                          ProfileTally& tally, browsers::DamageNote& damage);

// Adds a search to the record's recent searches, or widens the time of the
// same query already there; true when it was new.
bool add_search(BrowserScan& out, std::string&& term, std::optional<std::int64_t> when);

// Turns the sums over a browser's profiles into the record's figures: the
// span of the widest oldest/newest, top sites and trackers from the merged
// per-host counts, distinct cookie hosts, and the newest recent visits and
// searches across profiles (a search typed in two profiles once, at its
// latest time).
void finish_record(BrowserScan& out, const ProfileTally& tally);

}  // namespace cw::inventory
