// The one reader of browsing history, for every engine: newest-first entries
// {url, title, unix_time, browser, profile} with a row limit, plus the
// figures the inventory takes from the same stores (span, visits per
// address, recent searches). The statements for each engine live here and
// nowhere else; times are converted by browsers/times.h. Reads only private
// snapshots (base/snapshot.h); never opens or writes a browser's own file.
// Formats: docs/formats.md, "Chromium History", "Safari History.db", "Firefox places.sqlite".
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "browsers/catalog.h"
#include "browsers/store_damage.h"

namespace cw::browsers {

struct HistoryEntry {
  std::string url;    // exactly as stored
  std::string title;  // exactly as stored; "" when the store has none
  std::optional<std::int64_t> unix_time;
  std::string_view browser;  // the name the caller gave the store
  std::string_view profile;  // the profile folder's name ("" for Safari)
};

// One history database.
struct HistoryStore {
  Engine engine;
  std::filesystem::path file;
  std::string browser;
  std::string profile;
};

struct HistoryRead {
  // At most this many rows, newest visit first.
  std::uint64_t limit;
  // Skip rows whose title is not stored as text or whose time is not stored
  // as the engine's number type (the inventory's rule for the Chromium
  // family); otherwise such a title reads as "" and such a time as unknown.
  bool whole_rows_only = false;
  // Copying and reading stop here (a read cut off says so as a failed read);
  // none: the snapshots' default budget.
  std::optional<std::chrono::steady_clock::time_point> deadline;
};

// Called once per entry; returns false to stop reading.
using HistoryVisitor = std::function<bool(HistoryEntry&& entry)>;

// The statement that reads the newest `limit` entries of an engine's store:
// url, title and time in that order.
std::string history_rows_sql(Engine engine, std::uint64_t limit);

// Reads entries from an open (snapshot) database of `store.file`. Rows
// without a text URL are skipped; a statement that fails leaves nothing read.
// Fails with SQLite's reason when it found the store damaged or stopped the
// read at its deadline (the rows before were visited).
Result<> read_history_rows(sqlite3* db, const HistoryStore& store, const HistoryRead& read, const HistoryVisitor& visit);

// The same through a snapshot of `store.file` named with `snapshot_prefix`
// (and `snapshot_fallback` for a name that is not UTF-8). Fails naming which
// step failed and its error: the copy or the open (nothing read), or the read
// when SQLite found the store damaged (the rows before the damage were
// visited).
Result<void, StoreFailure> read_history(const HistoryStore& store, const HistoryRead& read,
                                        std::string_view snapshot_prefix, std::string_view snapshot_fallback,
                                        const HistoryVisitor& visit);

// While one of these lives, the newest rows of each history store are read
// once in this process, as many as the largest of `reader_limits` (the limits
// of the reads a scan expects per store), and every read of that store with
// a limit up to that (read_history, or read_history_rows given the store's
// file) is served from them, so the parts of a full scan sort each store
// once. A reader gets the first `limit` of those rows (the ordered
// statement's first rows, as its own read gives them) under its own rules.
// The first reader reads within the set's `deadline` (with read_history, the
// copy too), so a reader with a short budget never cuts the others' rows
// short; a reader whose own deadline passes before the rows are there gets
// the failure of a copy past its deadline. As the expected readers are
// served, the rows none still to come needs are let go, all of them after
// the last (a reader that needs more than are left reads the store itself);
// the rest go when the last scope ends. Scopes may nest and overlap; they
// share one set, with the first scope's figures. A full scan holds one
// beside its SharedSnapshots.
class SharedHistoryRows {
 public:
  SharedHistoryRows(std::vector<std::uint64_t> reader_limits, std::chrono::steady_clock::time_point deadline);
  ~SharedHistoryRows();
  SharedHistoryRows(const SharedHistoryRows&) = delete;
  SharedHistoryRows& operator=(const SharedHistoryRows&) = delete;
};

// The warning a scan of many stores gives for a failed read_history: a failed
// open or a damaged store, named by browser, profile folder and file
// ("read Chrome Default/History: file is not a database"), or a copy refused
// by the time or size limits; nothing for a read that worked or a copy that
// failed otherwise (no store to speak of, or no room).
std::optional<std::string> history_warning(const HistoryStore& store, const Result<void, StoreFailure>& read);

// How many entries a store holds, and its oldest and newest visit.
struct HistorySpan {
  std::uint64_t total = 0;
  std::optional<std::int64_t> oldest_unix;
  std::optional<std::int64_t> newest_unix;
};
std::optional<HistorySpan> read_history_span(sqlite3* db, Engine engine);

// Each stored address with its visit count (a count that is not an integer
// reads as 0 for Safari and Firefox; such a row is skipped for the Chromium
// family).
void read_visit_counts(sqlite3* db, Engine engine,
                       const std::function<void(std::string_view url, std::int64_t visits)>& each);

// The Chromium family's eight newest search terms (each once, by its newest
// use).
void read_recent_searches(sqlite3* db, const std::function<void(std::string&& term, std::optional<std::int64_t> unix_time)>& each);

// Firefox: each visited address that carries a query ("?"), newest visit
// first, with that visit's time; `each` returns false to stop. The caller
// picks the search engines' result pages among them.
void read_firefox_query_urls(sqlite3* db,
                             const std::function<bool(std::string_view url, std::optional<std::int64_t> unix_time)>& each);

// Texts are cut where they are read, so that no row a store holds can make a
// scan's memory or its report grow without bound: titles and search terms to
// the length a finding shows (280 bytes), addresses to 1 KiB, each on a
// character boundary with "…" appended when it was longer. The statements
// already return at most one byte more than that, so even SQLite's sorter
// never holds a longer text.
inline constexpr std::size_t MAX_READ_TITLE_BYTES = 280;
inline constexpr std::size_t MAX_READ_URL_BYTES = 1024;

// The statements as run.
inline constexpr std::string_view SQL_HISTORY_SPAN =
    "SELECT COUNT(*), MIN(last_visit_time), MAX(last_visit_time) FROM urls";
inline constexpr std::string_view SQL_HISTORY_SITES = "SELECT url, visit_count FROM urls";
inline constexpr std::string_view SQL_HISTORY_SEARCHES =
    "SELECT CASE WHEN length(CAST(term AS BLOB)) <= 281 THEN term WHEN typeof(term) = 'text' "
    "THEN CAST(substr(CAST(term AS BLOB), 1, 281) AS TEXT) ELSE substr(term, 1, 281) END, MAX(u.last_visit_time) "
    "FROM keyword_search_terms k JOIN urls u ON u.id = k.url_id GROUP BY 1 ORDER BY 2 DESC LIMIT 8";
inline constexpr std::string_view SQL_SAFARI_SPAN =
    "SELECT COUNT(*), MIN(visit_time), MAX(visit_time) FROM history_visits";
inline constexpr std::string_view SQL_SAFARI_SITES = "SELECT url, visit_count FROM history_items";
inline constexpr std::string_view SQL_FIREFOX_SPAN =
    "SELECT COUNT(*), MIN(last_visit_date), MAX(last_visit_date) FROM moz_places WHERE last_visit_date IS NOT NULL";
inline constexpr std::string_view SQL_FIREFOX_SITES = "SELECT url, visit_count FROM moz_places";
inline constexpr std::string_view SQL_FIREFOX_QUERY_URLS =
    "SELECT url, last_visit_date FROM moz_places WHERE last_visit_date IS NOT NULL AND instr(url, '?') > 0 "
    "ORDER BY last_visit_date DESC";

}  // namespace cw::browsers
