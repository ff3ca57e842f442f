// The statements of each category.
#include "erase/stores.h"

#include "decoders/mozlz4.h"
#include "decoders/snss.h"

#include <utility>

#include "base/json.h"
#include "base/text.h"

namespace cw::erase {

namespace {

// The statement is named by its text up to the first "(" or newline, so "SELECT COUNT(*) FROM
// (...)" shows as "SELECT COUNT", followed by SQLite's own message.
std::string db_error(sqlite3* db, std::string_view sql) {
  std::string what(sql.substr(0, sql.find_first_of("(\n")));
  return what + ": " + sanitize_utf8(sqlite3_errmsg(db));
}

// Owns one prepared statement and finalizes it when it leaves scope; SQLite's finalize ignores a
// null pointer, so a Stmt whose prepare failed needs no check.
struct Stmt {
  sqlite3_stmt* s = nullptr;
  ~Stmt() { sqlite3_finalize(s); }
};

// The length is passed, so the view need not end in a null byte; only the first statement in the
// text is compiled.
Result<> prepare(sqlite3* db, std::string_view sql, Stmt& st) {
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &st.s, nullptr) != SQLITE_OK)
    return failure(db_error(db, sql));
  return {};
}

// Tells a store that lacks the table apart from one whose lookup fails; a missing table is false,
// a query error is a failure.
Result<bool> table_exists(sqlite3* db, const char* table) {
  Stmt st;
  auto p = prepare(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1", st);
  if (!p.ok) return failure(p.error);
  // SQLITE_STATIC is enough because the caller's string outlives the single step that reads it.
  sqlite3_bind_text(st.s, 1, table, -1, SQLITE_STATIC);
  const int rc = sqlite3_step(st.s);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return failure(db_error(db, "table check"));
}

// Deletes every row of each table of `tables` that the store has; the rows
// deleted from all of them.
Result<std::uint64_t> clear_tables(sqlite3* db, std::initializer_list<std::pair<const char*, std::string_view>> tables) {
  std::uint64_t total = 0;
  // Tables the store lacks are skipped, not errors; the first failing statement returns at once,
  // and the tables after it are not touched.
  for (const auto& [table, sql] : tables) {
    auto there = table_exists(db, table);
    if (!there.ok) return failure(there.error);
    if (!there.value) continue;
    auto n = run_statement(db, sql);
    if (!n.ok) return n;
    total += n.value;
  }
  return total;
}

// Even an add of zero sets the slot, so a category that was handled shows as 0 rather than absent:
// adding 0 and then 5 gives 5.
void add(Deleted& d, Category c, std::uint64_t n) {
  auto& slot = d[static_cast<std::size_t>(c)];
  slot = slot.value_or(0) + n;
}

// ---- Chromium family ---------------------------------------------------------

// Search terms hang off URL rows: erasing history erases them too, and they
// are counted as search history whether or not it was chosen.
Result<> chromium_history(sqlite3* db, const EraseContext& ctx, Deleted& d) {
  // Runs when either category is chosen, and always counts under SearchHistory.
  if (ctx.selection.search_history || ctx.selection.history) {
    auto n = clear_tables(db, {{"keyword_search_terms", "DELETE FROM keyword_search_terms"}});
    if (!n.ok) return failure(n.error);
    add(d, Category::SearchHistory, n.value);
  }
  if (!ctx.selection.history) return {};
  // Only URL rows are counted as history entries; the tables cleared below are emptied without
  // being counted.
  auto urls = clear_tables(db, {{"urls", "DELETE FROM urls"}});
  if (!urls.ok) return failure(urls.error);
  add(d, Category::History, urls.value);
  // Rows that hang off visits and URLs, and the downloads (file names and
  // the pages they came from, which outlive the visits).
  auto rest = clear_tables(db, {{"downloads", "DELETE FROM downloads"},
                                {"downloads_url_chains", "DELETE FROM downloads_url_chains"},
                                {"downloads_slices", "DELETE FROM downloads_slices"},
                                {"visits", "DELETE FROM visits"},
                                {"visit_source", "DELETE FROM visit_source"},
                                {"segments", "DELETE FROM segments"},
                                {"segment_usage", "DELETE FROM segment_usage"},
                                {"visited_links", "DELETE FROM visited_links"},
                                {"content_annotations", "DELETE FROM content_annotations"},
                                {"context_annotations", "DELETE FROM context_annotations"},
                                {"clusters", "DELETE FROM clusters"},
                                {"clusters_and_visits", "DELETE FROM clusters_and_visits"},
                                {"cluster_keywords", "DELETE FROM cluster_keywords"},
                                {"cluster_visit_duplicates", "DELETE FROM cluster_visit_duplicates"}});
  if (!rest.ok) return failure(rest.error);
  return {};
}

// The stores that keep addresses and typed text beyond the history: with
// history, the site icons' page mappings and the most-visited tiles; with
// search history (or history), the address bar's shortcuts and its typed
// text. Their rows are not counted as history entries; the summary names
// the stores changed.
Result<> chromium_favicons(sqlite3* db, const EraseContext& ctx, Deleted&) {
  // Deleted is unused: these stores report no counts, only that they changed.
  if (!ctx.selection.history) return {};
  auto n = clear_tables(db, {{"icon_mapping", "DELETE FROM icon_mapping"},
                             {"favicon_bitmaps", "DELETE FROM favicon_bitmaps"},
                             {"favicons", "DELETE FROM favicons"}});
  if (!n.ok) return failure(n.error);
  return {};
}

Result<> chromium_top_sites(sqlite3* db, const EraseContext& ctx, Deleted&) {
  if (!ctx.selection.history) return {};
  auto n = clear_tables(db, {{"top_sites", "DELETE FROM top_sites"}});
  if (!n.ok) return failure(n.error);
  return {};
}

Result<> chromium_shortcuts(sqlite3* db, const EraseContext& ctx, Deleted&) {
  // Runs for either category, like the predictor below.
  if (!ctx.selection.history && !ctx.selection.search_history) return {};
  auto n = clear_tables(db, {{"omni_box_shortcuts", "DELETE FROM omni_box_shortcuts"}});
  if (!n.ok) return failure(n.error);
  return {};
}

Result<> chromium_predictor(sqlite3* db, const EraseContext& ctx, Deleted&) {
  if (!ctx.selection.history && !ctx.selection.search_history) return {};
  auto n = clear_tables(db, {{"network_action_predictor", "DELETE FROM network_action_predictor"},
                             {"resource_prefetch_predictor_host_redirect",
                              "DELETE FROM resource_prefetch_predictor_host_redirect"},
                             {"resource_prefetch_predictor_origin", "DELETE FROM resource_prefetch_predictor_origin"}});
  if (!n.ok) return failure(n.error);
  return {};
}

// A closed-tab file ("Sessions/Tabs_<time>") with history erased: its SNSS
// header alone, a file of no closed tabs the browser reads as such. (The
// open tabs' "Session_" files stay: the browser restores its windows from
// them.)
Result<std::string> chromium_closed_tabs(const std::string& bytes, const EraseContext& ctx, Deleted&) {
  // Without history the bytes are returned unchanged; the file is decoded only to confirm it is a
  // tabs file before it is cut to its first 8 bytes.
  if (!ctx.selection.history) return bytes;
  const auto file = decoders::decode_snss(bytes, decoders::SnssKind::Tabs);
  if (!file.ok) return failure("not a session file this program knows");
  return bytes.substr(0, 8);
}

// Cookies: each row's host decides; rows go one by one by row id.
Result<> erase_cookies(sqlite3* db, const EraseContext& ctx, Deleted& d, std::string_view select_sql,
                       std::string_view delete_sql) {
  const bool third = ctx.selection.cookies_third_party, first = ctx.selection.cookies_first_party;
  // With neither cookie category chosen, the store is not read at all.
  if (!third && !first) return {};
  // Rows are collected first and deleted only after the SELECT has finished, so no row is deleted
  // while that statement is still stepping over the same table.
  std::vector<std::pair<std::int64_t, bool>> doomed;  // row id, tracker
  {
    Stmt st;
    auto p = prepare(db, select_sql, st);
    if (!p.ok) return p;
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
      const auto* text = sqlite3_column_text(st.s, 1);
      const std::string_view host_key =
          text ? std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(st.s, 1)))
               : std::string_view();
      // A host the user asked to keep is marked as matched and never deleted, whatever its
      // category.
      if (auto k = kept_cookie_host(host_key, ctx.kept)) {
        ctx.kept_matched[*k] = true;
        continue;
      }
      // Leading dots are stripped and the host lowercased before the tracker test:
      // ".Ads.Example.com" is tested as "ads.example.com".
      std::string_view bare = host_key;
      while (!bare.empty() && bare.front() == '.') bare.remove_prefix(1);
      const std::string host = ascii_lower(bare);
      // Without a tracker test, every cookie counts as first-party.
      const bool tracker = ctx.is_tracker && ctx.is_tracker(host);
      // A tracker's row is deleted only when third-party cookies are chosen; any other row only
      // when first-party cookies are.
      if (tracker ? third : first) doomed.emplace_back(sqlite3_column_int64(st.s, 0), tracker);
    }
    if (rc != SQLITE_DONE) return failure(db_error(db, select_sql));
  }
  std::uint64_t trackers = 0, others = 0;
  Stmt del;
  auto p = prepare(db, delete_sql, del);
  if (!p.ok) return p;
  for (const auto& [id, tracker] : doomed) {
    // Reset before each rebind so that one prepared DELETE serves every row.
    sqlite3_reset(del.s);
    sqlite3_bind_int64(del.s, 1, id);
    if (sqlite3_step(del.s) != SQLITE_DONE) return failure(db_error(db, delete_sql));
    // sqlite3_changes gives 0 for a row that has already gone, so the counts are of rows actually
    // removed.
    const auto n = static_cast<std::uint64_t>(sqlite3_changes(db));
    (tracker ? trackers : others) += n;
  }
  // Each count is added only for a chosen category, so an unchosen one stays absent from the
  // report.
  if (third) add(d, Category::CookiesThirdParty, trackers);
  if (first) add(d, Category::CookiesFirstParty, others);
  return {};
}

Result<> chromium_cookies(sqlite3* db, const EraseContext& ctx, Deleted& d) {
  return erase_cookies(db, ctx, d, "SELECT rowid, host_key FROM cookies", "DELETE FROM cookies WHERE rowid = ?1");
}

Result<> chromium_logins(sqlite3* db, const EraseContext&, Deleted& d) {
  // The selection is not read here; only the logins table is counted, and the rows keyed by logins
  // are cleared without a count.
  auto n = clear_tables(db, {{"logins", "DELETE FROM logins"}});
  if (!n.ok) return failure(n.error);
  add(d, Category::SavedLogins, n.value);
  // Rows keyed by a login that no longer exists.
  auto rest = clear_tables(db, {{"insecure_credentials", "DELETE FROM insecure_credentials"},
                                {"password_notes", "DELETE FROM password_notes"}});
  if (!rest.ok) return failure(rest.error);
  return {};
}

Result<> chromium_web_data(sqlite3* db, const EraseContext&, Deleted& d) {
  // Autofill and autocomplete rows are summed into one Autofill count.
  auto n = clear_tables(db, {{"autofill", "DELETE FROM autofill"}, {"autocomplete", "DELETE FROM autocomplete"}});
  if (!n.ok) return failure(n.error);
  add(d, Category::Autofill, n.value);
  return {};
}

// ---- Firefox -----------------------------------------------------------------

// Visits go; a place stays only where a bookmark or keyword still needs it,
// with its visit data cleared. Counted: the places that had a visit date
// (the entries the results page counts).
Result<> firefox_history(sqlite3* db, const EraseContext& ctx, Deleted& d) {
  // Text typed into the address bar goes with search history too.
  if (ctx.selection.search_history && !ctx.selection.history) {
    // Search history alone clears only the typed-text table; with history chosen, that table is
    // cleared below along with the rest.
    auto typed = clear_tables(db, {{"moz_inputhistory", "DELETE FROM moz_inputhistory"}});
    if (!typed.ok) return failure(typed.error);
    return {};
  }
  if (!ctx.selection.history) return {};
  // Places are counted by this UPDATE, before anything is deleted: 40 places with a visit date and
  // 10 bookmarked places without one give 40.
  auto visited = run_statement(
      db, "UPDATE moz_places SET visit_count = 0, last_visit_date = NULL WHERE last_visit_date IS NOT NULL");
  if (!visited.ok) return failure(visited.error);
  add(d, Category::History, visited.value);
  // The order matters: visits go first, then places that nothing refers to, and only then the
  // annotations and origins whose place is gone, which depend on the places already being deleted.
  auto rest = clear_tables(
      db, {{"moz_historyvisits", "DELETE FROM moz_historyvisits"},
           {"moz_inputhistory", "DELETE FROM moz_inputhistory"},
           {"moz_places_metadata", "DELETE FROM moz_places_metadata"},
           {"moz_places_metadata_search_queries", "DELETE FROM moz_places_metadata_search_queries"},
           {"moz_places",
            "DELETE FROM moz_places WHERE foreign_count = 0"
            " AND id NOT IN (SELECT fk FROM moz_bookmarks WHERE fk IS NOT NULL)"
            " AND id NOT IN (SELECT place_id FROM moz_keywords WHERE place_id IS NOT NULL)"},
           {"moz_annos", "DELETE FROM moz_annos WHERE place_id NOT IN (SELECT id FROM moz_places)"},
           {"moz_origins",
            "DELETE FROM moz_origins WHERE id NOT IN (SELECT origin_id FROM moz_places WHERE origin_id IS NOT NULL)"}});
  if (!rest.ok) return failure(rest.error);
  return {};
}

// Site icons: the pages each icon was shown for, and the icons themselves
// (whose addresses name the sites).
Result<> firefox_favicons(sqlite3* db, const EraseContext& ctx, Deleted&) {
  // Mappings go before the icons; none of these rows are counted.
  if (!ctx.selection.history) return {};
  auto n = clear_tables(db, {{"moz_icons_to_pages", "DELETE FROM moz_icons_to_pages"},
                             {"moz_pages_w_icons", "DELETE FROM moz_pages_w_icons"},
                             {"moz_icons", "DELETE FROM moz_icons"}});
  if (!n.ok) return failure(n.error);
  return {};
}

Result<> firefox_cookies(sqlite3* db, const EraseContext& ctx, Deleted& d) {
  return erase_cookies(db, ctx, d, "SELECT id, host FROM moz_cookies", "DELETE FROM moz_cookies WHERE id = ?1");
}

// The search bar's entries are form history under one field name.
Result<> firefox_form_history(sqlite3* db, const EraseContext& ctx, Deleted& d) {
  // The fieldname splits moz_formhistory in two: search-bar entries for SearchHistory and every
  // other field for Autofill, so the two deletes never overlap.
  if (ctx.selection.search_history) {
    auto n = run_statement(db, "DELETE FROM moz_formhistory WHERE fieldname = ?1", {"searchbar-history"});
    if (!n.ok) return failure(n.error);
    add(d, Category::SearchHistory, n.value);
  }
  if (ctx.selection.autofill) {
    auto n = run_statement(db, "DELETE FROM moz_formhistory WHERE fieldname <> ?1", {"searchbar-history"});
    if (!n.ok) return failure(n.error);
    add(d, Category::Autofill, n.value);
  }
  // Runs every time: source links whose form entry no longer exists are removed, whether or not
  // anything was deleted above.
  auto rest = clear_tables(
      db, {{"moz_history_to_sources",
            "DELETE FROM moz_history_to_sources WHERE history_id NOT IN (SELECT id FROM moz_formhistory)"}});
  if (!rest.ok) return failure(rest.error);
  return {};
}

// A session store (sessionstore.jsonlz4 and its backups) with history
// erased: every window's closed tabs and the closed windows are dropped, and
// each open tab keeps only the page it shows (its back and forward entries
// and the form fields it would restore go). The open tabs stay, so the
// browser starts with them as before.
void trim_session_window(Json& window) {
  // Closed tabs are emptied even for a window that has no tabs array.
  if (window.contains("_closedTabs")) window["_closedTabs"] = Json::array();
  if (!window.contains("tabs") || !window["tabs"].is_array()) return;
  for (Json& tab : window["tabs"]) {
    if (!tab.is_object()) continue;
    tab.erase("formdata");
    if (!tab.contains("entries") || !tab["entries"].is_array() || tab["entries"].empty()) continue;
    Json& entries = tab["entries"];
    // The index counts from 1; a missing, non-unsigned or out-of-range index falls back to the
    // last entry: with 3 entries, index 2 keeps the second and index 0 or 7 keeps the third.
    std::size_t shown = entries.size();
    if (tab.contains("index") && tab["index"].is_number_unsigned()) shown = tab["index"].get<std::size_t>();
    if (shown < 1 || shown > entries.size()) shown = entries.size();
    Json kept = entries[shown - 1];
    // The kept entry's nested "children" are dropped as well.
    if (kept.is_object()) kept.erase("children");
    entries = Json::array({std::move(kept)});
    // Reset to 1 so that the index points at the single entry left.
    tab["index"] = 1;
  }
}

Result<std::string> firefox_session(const std::string& bytes, const EraseContext& ctx, Deleted&) {
  if (!ctx.selection.history) return bytes;
  auto text = decoders::decode_mozlz4(bytes);
  if (!text.ok) return failure("not a session file this program knows: " + text.error);
  // With exceptions off, bad JSON parses to a discarded value, which fails the is_object test
  // below.
  Json session = Json::parse(text.value, nullptr, false);
  if (!session.is_object()) return failure("not a session file this program knows");
  if (session.contains("_closedWindows")) session["_closedWindows"] = Json::array();
  if (session.contains("windows") && session["windows"].is_array())
    for (Json& w : session["windows"]) trim_session_window(w);
  // Invalid UTF-8 in a string is replaced during the dump instead of throwing.
  auto out = decoders::encode_mozlz4(session.dump(-1, ' ', false, Json::error_handler_t::replace));
  if (!out.ok) return failure(out.error);
  return std::move(out.value);
}

// logins.json keeps its other members (the next id, breach-alert records,
// the version) and loses its logins.
Result<std::string> firefox_logins(const std::string& bytes, const EraseContext&, Deleted& d) {
  Json j = Json::parse(bytes, nullptr, false);
  if (!j.is_object() || !j.contains("logins") || !j["logins"].is_array())
    return failure("not a saved-logins file this program knows");
  // The count is taken before the array is emptied.
  add(d, Category::SavedLogins, j["logins"].size());
  j["logins"] = Json::array();
  if (j.contains("potentiallyVulnerablePasswords") && j["potentiallyVulnerablePasswords"].is_array())
    j["potentiallyVulnerablePasswords"] = Json::array();
  return j.dump();
}

// logins.db (the Rust logins store): local logins, their synced mirror and
// the breach records of their passwords. Counted: the logins the browser
// shows (local ones not deleted, mirrored ones not overridden). Sync's own
// bookkeeping stays.
Result<> firefox_logins_db(sqlite3* db, const EraseContext&, Deleted& d) {
  auto local = table_exists(db, "loginsL");
  auto mirror = table_exists(db, "loginsM");
  if (!local.ok) return failure(local.error);
  if (!mirror.ok) return failure(mirror.error);
  // A file with neither table is not this store.
  if (!local.value && !mirror.value) return failure("not a saved-logins store this program knows");
  std::string count;
  if (local.value) count = "SELECT guid FROM loginsL WHERE is_deleted = 0";
  // UNION, not UNION ALL, counts a guid found in both tables once: local guids {a, b} and mirror
  // guids {b, c} count 3.
  if (mirror.value) count += std::string(count.empty() ? "" : " UNION ") + "SELECT guid FROM loginsM WHERE is_overridden = 0";
  auto shown = query_text(db, "SELECT COUNT(*) FROM (" + count + ")");
  if (!shown.ok) return failure(shown.error);
  auto rest = clear_tables(db, {{"loginsL", "DELETE FROM loginsL"},
                                {"loginsM", "DELETE FROM loginsM"},
                                {"breachesL", "DELETE FROM breachesL"}});
  if (!rest.ok) return failure(rest.error);
  // The count taken before the deletes is added only after they succeed; an empty result counts as
  // 0.
  add(d, Category::SavedLogins, std::stoull(shown.value.empty() ? "0" : shown.value));
  return {};
}

// ---- Safari --------------------------------------------------------------------

// Counted: visits (the entries the results page counts for Safari).
Result<> safari_history(sqlite3* db, const EraseContext& ctx, Deleted& d) {
  if (!ctx.selection.history) return {};
  // Tags are cleared first, visits next and items last; only the visits are counted.
  auto tags = clear_tables(db, {{"history_items_to_tags", "DELETE FROM history_items_to_tags"}});
  if (!tags.ok) return failure(tags.error);
  auto visits = clear_tables(db, {{"history_visits", "DELETE FROM history_visits"}});
  if (!visits.ok) return failure(visits.error);
  add(d, Category::History, visits.value);
  auto items = clear_tables(db, {{"history_items", "DELETE FROM history_items"}});
  if (!items.ok) return failure(items.error);
  return {};
}

}  // namespace

// Binds params as text to ?1, ?2 and so on, copied by SQLite, then steps to the end discarding any
// rows and returns sqlite3_changes.
Result<std::uint64_t> run_statement(sqlite3* db, std::string_view sql, const std::vector<std::string>& params) {
  Stmt st;
  auto p = prepare(db, sql, st);
  if (!p.ok) return failure(p.error);
  for (std::size_t i = 0; i < params.size(); ++i)
    sqlite3_bind_text(st.s, static_cast<int>(i + 1), params[i].data(), static_cast<int>(params[i].size()), SQLITE_TRANSIENT);
  int rc;
  while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) return failure(db_error(db, sql));
  return static_cast<std::uint64_t>(sqlite3_changes(db));
}

// The first column of the first row, as text; a NULL value and no row at all both give an empty
// string.
Result<std::string> query_text(sqlite3* db, std::string_view sql) {
  Stmt st;
  auto p = prepare(db, sql, st);
  if (!p.ok) return failure(p.error);
  const int rc = sqlite3_step(st.s);
  if (rc == SQLITE_ROW) {
    const auto* t = sqlite3_column_text(st.s, 0);
    return std::string(t ? reinterpret_cast<const char*>(t) : "");
  }
  if (rc == SQLITE_DONE) return std::string();
  return failure(db_error(db, sql));
}

// The first column of every row, with NULL read as an empty string; any step error fails the whole
// query.
Result<std::vector<std::string>> query_column(sqlite3* db, std::string_view sql) {
  Stmt st;
  auto p = prepare(db, sql, st);
  if (!p.ok) return failure(p.error);
  std::vector<std::string> out;
  int rc;
  while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
    const auto* t = sqlite3_column_text(st.s, 0);
    out.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
  }
  if (rc != SQLITE_DONE) return failure(db_error(db, sql));
  return out;
}

// Each engine's list is built once, on first use. Names can repeat (two login stores, four session
// files); a spec with no SQLite handler uses the function that rewrites the file's bytes instead.
const std::vector<StoreSpec>& stores_for(browsers::Engine engine) {
  using C = Category;
  static const std::vector<StoreSpec> CHROMIUM = {
      {"History database", {"History"}, {C::History, C::SearchHistory}, chromium_history},
      {"Cookie jar", {"Network/Cookies", "Cookies"}, {C::CookiesThirdParty, C::CookiesFirstParty}, chromium_cookies},
      {"Login store", {"Login Data"}, {C::SavedLogins}, chromium_logins},
      {"Login store", {"Login Data For Account"}, {C::SavedLogins}, chromium_logins},
      {"Form-data store", {"Web Data"}, {C::Autofill}, chromium_web_data},
      {"Site icons", {"Favicons"}, {C::History}, chromium_favicons},
      {"Most-visited tiles", {"Top Sites"}, {C::History}, chromium_top_sites},
      {"Address-bar shortcuts", {"Shortcuts"}, {C::History, C::SearchHistory}, chromium_shortcuts},
      {"Typed address-bar text", {"Network Action Predictor"}, {C::History, C::SearchHistory}, chromium_predictor},
      {"Open and closed tabs", {"Sessions/Tabs_*"}, {C::History}, nullptr, chromium_closed_tabs},
  };
  static const std::vector<StoreSpec> FIREFOX = {
      {"places.sqlite (history)", {"places.sqlite"}, {C::History, C::SearchHistory}, firefox_history},
      {"Site icons", {"favicons.sqlite"}, {C::History}, firefox_favicons},
      {"Open and closed tabs", {"sessionstore.jsonlz4"}, {C::History}, nullptr, firefox_session},
      {"Open and closed tabs", {"sessionstore-backups/recovery.jsonlz4"}, {C::History}, nullptr, firefox_session},
      {"Open and closed tabs", {"sessionstore-backups/recovery.baklz4"}, {C::History}, nullptr, firefox_session},
      {"Open and closed tabs", {"sessionstore-backups/previous.jsonlz4"}, {C::History}, nullptr, firefox_session},
      {"Cookie jar", {"cookies.sqlite"}, {C::CookiesThirdParty, C::CookiesFirstParty}, firefox_cookies},
      {"Form-data store", {"formhistory.sqlite"}, {C::SearchHistory, C::Autofill}, firefox_form_history},
      {"Login store", {"logins.json"}, {C::SavedLogins}, nullptr, firefox_logins},
      {"Login store", {"logins.db"}, {C::SavedLogins}, firefox_logins_db},
  };
  // The History.db spec also carries the text of two triggers that keep history_tags.item_count in
  // step with inserts into and deletes from history_items_to_tags.
  static const std::vector<StoreSpec> SAFARI = {
      {"History database",
       {"History.db"},
       {C::History},
       safari_history,
       nullptr,
       {"CREATE TRIGGER decrement_count_on_delete BEFORE DELETE ON history_items_to_tags BEGIN UPDATE history_tags "
        "SET item_count = item_count - 1 WHERE id = OLD.tag_id;END",
        "CREATE TRIGGER increment_count_on_insert AFTER INSERT ON history_items_to_tags BEGIN UPDATE history_tags "
        "SET item_count = item_count + 1 WHERE id = NEW.tag_id;END"}},
  };
  switch (engine) {
    case browsers::Engine::Chromium: return CHROMIUM;
    case browsers::Engine::Firefox: return FIREFOX;
    case browsers::Engine::Safari: return SAFARI;
  }
  // An engine value outside the three cases falls back to the Chromium list.
  return CHROMIUM;
}

}  // namespace cw::erase
