#include "browsers/traces.h"

#include <algorithm>

#include "base/files.h"
#include "base/snapshot.h"
#include "base/text.h"
#include "browsers/session_files.h"
#include "browsers/history.h"
#include "browsers/store_damage.h"
#include "browsers/times.h"
#include "url/url.h"

namespace cw::browsers {

namespace fs = std::filesystem;

namespace {

using TimeOf = std::optional<std::int64_t> (*)(std::int64_t);

std::optional<std::int64_t> chromium_time(std::int64_t v) { return chromium_time_to_unix(v); }
std::optional<std::int64_t> firefox_time(std::int64_t v) { return firefox_time_to_unix(v); }

std::optional<std::int64_t> newer(std::optional<std::int64_t> a, std::optional<std::int64_t> b) {
  if (!a) return b;
  if (!b) return a;
  return std::max(*a, *b);
}

// The statements of one SQLite trace store: how many entries and the newest
// time (one row, two columns; the time may be absent), and the rows newest
// first as text, address, time and typed text (any column may be NULL).
struct SqlTrace {
  std::string_view store;
  std::string_view file;  // below the profile folder
  std::string_view count_sql;
  std::string_view rows_sql;
  TimeOf time;
  // The rows' typed text is the user's own (fourth column).
  bool typed = false;
  // The sample text is a file's location ("file:///...", or a path): its
  // last name is shown.
  bool file_names = false;
  // The file is the history database, whose damage the history read names.
  bool history_file = false;
};

// The rows statements read at most this many rows (for the samples and the
// typed texts kept).
#define TRACE_ROWS " LIMIT 2000"

constexpr SqlTrace CHROMIUM_SQL[] = {
    {TRACE_SHORTCUTS, "Shortcuts", "SELECT COUNT(*), MAX(last_access_time) FROM omni_box_shortcuts",
     "SELECT COALESCE(NULLIF(contents, ''), text), url, last_access_time, text FROM omni_box_shortcuts "
     "ORDER BY last_access_time DESC" TRACE_ROWS,
     chromium_time, true},
    {TRACE_TYPED, "Network Action Predictor", "SELECT COUNT(*), NULL FROM network_action_predictor",
     "SELECT user_text, url, NULL, user_text FROM network_action_predictor ORDER BY number_of_hits DESC" TRACE_ROWS,
     chromium_time, true},
    {TRACE_ICONS, "Favicons",
     "SELECT (SELECT COUNT(*) FROM icon_mapping), (SELECT MAX(last_updated) FROM favicon_bitmaps)",
     "SELECT m.page_url, m.page_url, MAX(b.last_updated), NULL FROM icon_mapping m "
     "LEFT JOIN favicon_bitmaps b ON b.icon_id = m.icon_id GROUP BY m.id ORDER BY 3 DESC" TRACE_ROWS,
     chromium_time},
    {TRACE_TILES, "Top Sites", "SELECT COUNT(*), NULL FROM top_sites",
     "SELECT COALESCE(NULLIF(title, ''), url), url, NULL, NULL FROM top_sites ORDER BY url_rank" TRACE_ROWS,
     chromium_time},
    {TRACE_DOWNLOADS, "History", "SELECT COUNT(*), MAX(start_time) FROM downloads",
     "SELECT target_path, COALESCE(NULLIF(tab_url, ''), NULLIF(site_url, ''), ''), start_time, NULL FROM downloads "
     "ORDER BY start_time DESC" TRACE_ROWS,
     chromium_time, false, true, true},
};

constexpr SqlTrace FIREFOX_SQL[] = {
    {TRACE_TYPED, "places.sqlite",
     "SELECT COUNT(*), MAX(p.last_visit_date) FROM moz_inputhistory i JOIN moz_places p ON p.id = i.place_id",
     "SELECT i.input, p.url, p.last_visit_date, i.input FROM moz_inputhistory i JOIN moz_places p ON p.id = i.place_id "
     "ORDER BY p.last_visit_date DESC" TRACE_ROWS,
     firefox_time, true, false, true},
    {TRACE_DOWNLOADS, "places.sqlite",
     "SELECT COUNT(*), MAX(a.dateAdded) FROM moz_annos a JOIN moz_anno_attributes n ON n.id = a.anno_attribute_id "
     "JOIN moz_places p ON p.id = a.place_id WHERE n.name = 'downloads/destinationFileURI'",
     "SELECT a.content, p.url, a.dateAdded, NULL FROM moz_annos a JOIN moz_anno_attributes n "
     "ON n.id = a.anno_attribute_id JOIN moz_places p ON p.id = a.place_id "
     "WHERE n.name = 'downloads/destinationFileURI' ORDER BY a.dateAdded DESC" TRACE_ROWS,
     firefox_time, false, true, true},
    {TRACE_ICONS, "favicons.sqlite", "SELECT COUNT(*), NULL FROM moz_pages_w_icons",
     "SELECT page_url, page_url, NULL, NULL FROM moz_pages_w_icons ORDER BY id DESC" TRACE_ROWS, firefox_time},
};

#undef TRACE_ROWS

// The last name of a file location, its percent-escapes decoded.
std::string file_name_of(std::string_view location) {
  while (!location.empty() && (location.back() == '/' || location.back() == '\\')) location.remove_suffix(1);
  const auto slash = location.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? location : location.substr(slash + 1);
  if (!location.starts_with("file:")) return std::string(name);
  return url::percent_decode(name);
}

// Reads one SQLite trace store (several share a file, each with its own
// snapshot, as every store is read on its own).
std::optional<TraceStore> read_sql_trace(const SqlTrace& t, const fs::path& profile) {
  const fs::path file = profile / fs::path(std::string(t.file));
  if (!path_exists(file) || is_folder(file)) return std::nullopt;
  TraceStore out;
  out.store = t.store;
  out.file = file;
  Snapshot snap(file);
  if (!snap.ok() && t.history_file) return std::nullopt;
  if (!snap.ok()) {
    const bool limited = snap.error() == SNAPSHOT_TOO_LARGE || snap.error() == SNAPSHOT_TOO_SLOW;
    if (snap.failure() == Snapshot::Failure::Open || limited)
      out.warning = store_warning(
          {snap.failure() == Snapshot::Failure::Open ? StoreStep::Open : StoreStep::Snapshot, snap.error()},
          std::string(t.file));
    return out;
  }
  DamageNote damage;
  {
    Statement s(snap.db(), t.count_sql);
    if (!s.ok()) {
      // A store of another release without this table: nothing kept there.
      damage.check(snap.db());
      if (!damage.error) return std::nullopt;
    } else if (s.step()) {
      out.entries = static_cast<std::uint64_t>(std::max<std::int64_t>(s.int64(0).value_or(0), 0));
      if (const auto v = s.int64(1)) out.newest_unix = t.time(*v);
    }
  }
  damage.check(snap.db());
  {
    Statement s(snap.db(), t.rows_sql);
    while (s.step()) {
      auto text = s.text(0);
      auto address = s.text(1);
      const auto raw_time = s.int64(2);
      const auto when = raw_time ? t.time(*raw_time) : std::nullopt;
      if (out.samples.size() < TRACE_SAMPLES_MAX && (text || address)) {
        std::string shown = text ? std::move(*text) : std::string();
        if (t.file_names) shown = file_name_of(shown);
        out.samples.push_back(cut_sample(shown, address ? *address : std::string(), when));
      }
      if (t.typed)
        if (auto typed = s.text(3); typed && !typed->empty())
          keep_typed(out.typed, {std::move(*typed), address ? std::move(*address) : std::string(), when,
                                 TypedWhere::AddressBar});
    }
  }
  damage.check(snap.db());
  if (damage.error && t.history_file) return out.entries > 0 ? std::optional<TraceStore>(std::move(out)) : std::nullopt;
  if (damage.error) out.warning = store_warning({StoreStep::Read, *damage.error}, std::string(t.file));
  return out;
}

}  // namespace

TraceSample cut_sample(std::string_view text, std::string_view url, std::optional<std::int64_t> when) {
  return {truncate_utf8(text, MAX_READ_TITLE_BYTES), truncate_utf8(url, MAX_READ_URL_BYTES), when};
}

void keep_typed(std::vector<TypedText>& kept, TypedText&& text) {
  if (text.text.size() > TRACE_TYPED_MAX_BYTES) text.text = truncate_utf8(text.text, TRACE_TYPED_MAX_BYTES);
  if (text.url.size() > MAX_READ_URL_BYTES) text.url = truncate_utf8(text.url, MAX_READ_URL_BYTES);
  for (auto& k : kept) {
    if (k.url != text.url || k.where != text.where) continue;
    if (std::string_view(k.text).starts_with(text.text)) {
      k.unix_time = newer(k.unix_time, text.unix_time);
      return;
    }
    if (std::string_view(text.text).starts_with(k.text)) {
      text.unix_time = newer(k.unix_time, text.unix_time);
      k = std::move(text);
      return;
    }
  }
  if (kept.size() < TRACE_TYPED_MAX) kept.push_back(std::move(text));
}

std::vector<TraceStore> read_trace_stores(Engine engine, const fs::path& profile) {
  std::vector<TraceStore> out;
  // An empty store keeps nothing to tell (every profile has an empty
  // downloads table); a damaged one is told.
  auto add = [&](std::optional<TraceStore>&& t) {
    if (t && (t->entries > 0 || t->warning)) out.push_back(std::move(*t));
  };
  switch (engine) {
    case Engine::Chromium:
      for (const auto& t : CHROMIUM_SQL) add(read_sql_trace(t, profile));
      add(read_chromium_sessions(profile));
      break;
    case Engine::Firefox:
      for (const auto& t : FIREFOX_SQL) add(read_sql_trace(t, profile));
      add(read_firefox_sessions(profile));
      break;
    case Engine::Safari: break;
  }
  return out;
}

}  // namespace cw::browsers
