// One browser's inventory record (BrowserScan and its list items), its JSON
// form in both directions, the host rule of the per-site counts and the
// per-host tallies. Plain data: reads no files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace cw::inventory {

struct TopSite {
  std::string host;
  std::uint64_t visit_count = 0;
};

struct TopTracker {
  std::string host;
  std::uint64_t cookie_count = 0;
};

struct RecentVisit {
  std::string url;
  std::string title;
  std::optional<std::int64_t> last_visit_unix;
};

struct RecentSearch {
  std::string query;
  std::optional<std::int64_t> last_used_unix;
};

// One sample of a kept trace: a title, typed text or file name, and its
// address.
struct TraceSample {
  std::string text;
  std::string url;
  std::optional<std::int64_t> unix_time;
};

// One store of a profile that keeps what outlives "clear history"
// (browsers/traces.h): what it is, its file, how many entries, the newest
// time and up to 5 samples. Text is valid UTF-8 (bad sequences replaced).
struct KeptTrace {
  std::string store;
  std::string profile;
  std::string file;
  std::uint64_t entries = 0;
  std::optional<std::int64_t> newest_unix;
  std::vector<TraceSample> samples;
};

struct BrowserScan {
  std::string browser;
  bool installed = false;
  std::optional<std::string> profile_path;
  std::uint64_t history_total = 0;
  std::optional<std::int64_t> history_oldest_unix;
  std::optional<std::int64_t> history_newest_unix;
  std::optional<double> history_years_span;
  std::vector<TopSite> top_sites;
  std::vector<RecentVisit> recent_visits;
  std::vector<RecentSearch> recent_searches;
  std::uint64_t cookies_total = 0;
  std::uint64_t cookies_unique_domains = 0;
  std::uint64_t cookies_third_party_estimate = 0;
  std::vector<TopTracker> top_trackers;
  std::uint64_t passwords_count = 0;
  std::uint64_t autofill_entries = 0;
  // One text per store that exists but could not be read in full
  // ("snapshot History: ...", "open Cookies: ...", "read Login Data: ...");
  // see scans/inventory/store_read.h.
  std::vector<std::string> warnings;
  // The profiles read, in reading order (browsers::BrowserProfile::name).
  // The figures above are their sums.
  std::vector<std::string> profiles;
  // The stores that outlive "clear history", per profile in reading order.
  std::vector<KeptTrace> traces;
};

inline constexpr std::size_t TOP_SITES_MAX = 10;
inline constexpr std::size_t TOP_TRACKERS_MAX = 8;
inline constexpr std::size_t RECENT_MAX = 8;

// The record of a browser that was not found: only its display name is set.
BrowserScan not_installed(std::string_view display_name);

// The list items also carry "site", the registrable domain of their host
// (of the address's host for a visit), which the interface groups by.
Json to_json(const TopSite& s);
Json to_json(const TopTracker& t);
Json to_json(const RecentVisit& v);
Json to_json(const RecentSearch& s);
Json to_json(const KeptTrace& t);
Json to_json(const BrowserScan& b);

// Reads a record back from JSON: every field by its name, unknown keys
// (such as "site") ignored, optional fields may be null or missing. A
// malformed value fails with its reason (prefixed with `where`).
Result<BrowserScan> browser_scan_from_json(const Json& value, const std::string& where);

// Strips leading "https://" repetitions, then "http://" repetitions, keeps the
// text before the first "/", then strips leading "www." repetitions.
std::string host_from_url(std::string_view url);
// The same host as a view into `url` (no copy).
std::string_view host_view(std::string_view url);


// Counts per host, looked up without copying the key.
struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using HostCounts = std::unordered_map<std::string, std::uint64_t, StringHash, std::equal_to<>>;

void add_to_host(HostCounts& counts, std::string_view host, std::uint64_t amount);

// The `limit` hosts with the highest counts, highest first; equal counts are
// ordered by host name so that the result does not depend on hashing.
std::vector<TopSite> top_sites(const HostCounts& counts, std::size_t limit = TOP_SITES_MAX);

}  // namespace cw::inventory
