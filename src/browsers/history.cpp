// The history statements of each engine and the one loop that reads them.
#include "browsers/history.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "base/active_scopes.h"
#include "base/snapshot.h"
#include "base/text.h"
#include "browsers/times.h"

namespace cw::browsers {

namespace {

// A column with a text or blob value of more than `max_bytes` + 1 bytes cut
// to that many (append_cut tells a longer text by them); every other value,
// and the value's type, as stored. The length test comes first: it is all
// most rows cost.
std::string cut_column(std::string_view column, std::size_t max_bytes) {
  const std::string c(column);
  const std::string n = std::to_string(max_bytes + 1);
  return "CASE WHEN length(CAST(" + c + " AS BLOB)) <= " + n + " THEN " + c + " WHEN typeof(" + c +
         ") = 'text' THEN CAST(substr(CAST(" + c + " AS BLOB), 1, " + n + ") AS TEXT) ELSE substr(" + c + ", 1, " +
         n + ") END";
}

std::string rows_sql_head(Engine engine) {
  const std::string url = cut_column(engine == Engine::Safari ? "i.url" : "url", MAX_READ_URL_BYTES);
  switch (engine) {
    case Engine::Chromium:
      return "SELECT " + url + ", " + cut_column("title", MAX_READ_TITLE_BYTES) +
             ", last_visit_time FROM urls ORDER BY last_visit_time DESC";
    case Engine::Safari:
      return "SELECT " + url + ", " + cut_column("COALESCE(v.title, '')", MAX_READ_TITLE_BYTES) +
             " AS title, v.visit_time FROM history_items i "
             "JOIN history_visits v ON v.history_item = i.id ORDER BY v.visit_time DESC";
    case Engine::Firefox:
      return "SELECT " + url + ", " + cut_column("COALESCE(title, '')", MAX_READ_TITLE_BYTES) +
             ", last_visit_date FROM moz_places WHERE last_visit_date IS NOT NULL ORDER BY last_visit_date DESC";
  }
  return {};
}

// A text as read, cut to `max_bytes` on a character boundary with "…" when
// it is longer.
void append_cut(std::string& text, std::string_view t, std::size_t max_bytes) {
  if (t.size() <= max_bytes)
    text.append(t);
  else
    text.append(truncate_utf8(t, max_bytes));
}

// The time column of the current row: whether it holds the engine's number
// type, and its value as Unix seconds.
struct StoredTime {
  bool stored = false;
  std::optional<std::int64_t> unix_time;
};

StoredTime time_at(const Statement& s, int col, Engine engine) {
  if (engine == Engine::Safari) {
    const auto v = s.real(col);
    return {v.has_value(), safari_time_to_unix(v.value_or(0.0))};
  }
  const auto v = s.int64(col);
  const std::int64_t raw = v.value_or(0);
  return {v.has_value(), engine == Engine::Chromium ? chromium_time_to_unix(raw) : firefox_time_to_unix(raw)};
}

bool bind_limit(Statement& s, std::uint64_t limit) {
  const auto n = static_cast<sqlite3_int64>(std::min<std::uint64_t>(limit, INT64_MAX));
  return s.ok() && sqlite3_bind_int64(s.get(), 1, n) == SQLITE_OK;
}

// One row as read: its texts lie in the rows' one buffer.
struct KeptRow {
  std::size_t url_at = 0, title_at = 0;
  std::uint32_t url_size = 0, title_size = 0;
  bool has_url = false, has_title = false;
  StoredTime time;
};

// A store's newest rows as its ordered statement returned them, and the
// read's failure. The texts share one buffer, so a scan can keep several
// stores' rows at little cost beyond their bytes.
struct HistoryRows {
  std::string text;
  std::vector<KeptRow> rows;
  std::optional<std::string> damage;
};

// Appends a text column to `text`, cut to `max_bytes`.
void put_text(const Statement& s, int col, std::size_t max_bytes, std::string& text, std::size_t& at,
              std::uint32_t& size, bool& has) {
  at = text.size();
  const auto t = s.text_view(col);
  has = t.has_value();
  if (!t) return;
  append_cut(text, *t, max_bytes);
  size = static_cast<std::uint32_t>(text.size() - at);
}

// The first `limit` rows of the engine's ordered statement.
HistoryRows newest_rows(sqlite3* db, Engine engine, std::uint64_t limit) {
  HistoryRows out;
  // The sort keeps at most `limit` rows, which are kept here afterwards
  // anyway: in memory it costs no more, and spares the temporary file's
  // writes and reads.
  sqlite3_exec(db, "PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);
  {
    Statement s(db, rows_sql_head(engine) + " LIMIT ?");
    if (bind_limit(s, limit)) {
      while (s.step()) {
        KeptRow r;
        put_text(s, 0, MAX_READ_URL_BYTES, out.text, r.url_at, r.url_size, r.has_url);
        put_text(s, 1, MAX_READ_TITLE_BYTES, out.text, r.title_at, r.title_size, r.has_title);
        r.time = time_at(s, 2, engine);
        out.rows.push_back(r);
      }
    }
  }
  // A failed step leaves its error on the connection after the statement is
  // finalized.
  out.damage = damage_of(db);
  sqlite3_exec(db, "PRAGMA temp_store=DEFAULT", nullptr, nullptr, nullptr);
  out.text.shrink_to_fit();
  out.rows.shrink_to_fit();
  return out;
}

// Hands the first `read.limit` rows to `visit` under the read's rules.
void visit_rows(const HistoryRows& rows, const HistoryStore& store, const HistoryRead& read,
                const HistoryVisitor& visit) {
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(read.limit, rows.rows.size()));
  for (std::size_t i = 0; i < n; ++i) {
    const KeptRow& r = rows.rows[i];
    if (!r.has_url) continue;
    if (read.whole_rows_only && (!r.has_title || !r.time.stored)) continue;
    HistoryEntry entry{rows.text.substr(r.url_at, r.url_size), rows.text.substr(r.title_at, r.title_size),
                       r.time.unix_time, store.browser, store.profile};
    if (!visit(std::move(entry))) return;
  }
}

// The rows of one store in a shared set: read once, by the first reader.
struct SharedRows {
  std::mutex mutex;
  std::condition_variable read_cv;
  bool reading = false;
  bool done = false;
  std::optional<StoreFailure> failure;  // the copy or open failed, or the read found damage
  // Replaced, never changed, once done: a reader visits the rows it took.
  std::shared_ptr<const HistoryRows> rows = std::make_shared<const HistoryRows>();
  std::uint64_t kept = 0;                // how many of the first rows `rows` still has
  std::vector<std::uint64_t> waiting;    // the limits of the readers still to come
};

// The first `keep` rows of `rows` (their texts are the buffer's start).
std::shared_ptr<const HistoryRows> first_rows(const HistoryRows& rows, std::size_t keep) {
  auto out = std::make_shared<HistoryRows>();
  out->rows.assign(rows.rows.begin(), rows.rows.begin() + static_cast<std::ptrdiff_t>(keep));
  const std::size_t end = keep == 0 ? 0 : out->rows.back().title_at + out->rows.back().title_size;
  out->text.assign(rows.text, 0, end);
  out->damage = rows.damage;
  return out;
}

struct SharedRowSet {
  std::uint64_t limit = 0;
  std::vector<std::uint64_t> reader_limits;
  std::chrono::steady_clock::time_point deadline;
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<SharedRows>> stores;
};

ActiveScopes<SharedRowSet>& active_rows() {
  static auto* a = new ActiveScopes<SharedRowSet>;  // never destroyed: used until exit
  return *a;
}

// The active set when it can serve `read` of `store`, else none.
std::shared_ptr<SharedRowSet> row_set_for(const HistoryStore& store, const HistoryRead& read) {
  if (store.file.empty()) return nullptr;
  auto set = active_rows().current();
  if (!set || read.limit > set->limit) return nullptr;
  return set;
}

using Fill = std::function<void(SharedRows& entry, const SharedRowSet& set)>;

// What serve_shared gives: whether it served the read, and the failure.
struct Served {
  bool served = true;
  std::optional<StoreFailure> failure;
};

// Serves `read` from the set's rows of `store`, filling them with `fill`
// when this reader is the first. A reader whose deadline passes before the
// rows are there gets the failure a copy past its deadline gives. Once a
// reader is served, the rows no reader still to come needs are let go (all
// of them after the last); a reader that needs more than are left is not
// served and reads the store itself.
Served serve_shared(SharedRowSet& set, const HistoryStore& store, const HistoryRead& read,
                    const HistoryVisitor& visit, const Fill& fill) {
  const auto deadline = read.deadline.value_or(std::chrono::steady_clock::time_point::max());
  const StoreFailure too_slow{StoreStep::Snapshot, std::string(SNAPSHOT_TOO_SLOW)};
  if (std::chrono::steady_clock::now() >= deadline) return {true, too_slow};
  const std::string key = shared_store_key(store.file);
  std::shared_ptr<SharedRows> entry;
  {
    std::lock_guard lock(set.mutex);
    auto& slot = set.stores[key];
    if (!slot) {
      slot = std::make_shared<SharedRows>();
      slot->waiting = set.reader_limits;
      slot->kept = set.limit;
    }
    entry = slot;
  }
  std::unique_lock lock(entry->mutex);
  if (!entry->done && !entry->reading) {
    entry->reading = true;
    lock.unlock();
    fill(*entry, set);
    lock.lock();
    entry->done = true;
    entry->read_cv.notify_all();
  } else if (!entry->read_cv.wait_until(lock, deadline, [&] { return entry->done; })) {
    return {true, too_slow};
  }
  if (read.limit > entry->kept) return {false, std::nullopt};
  const std::shared_ptr<const HistoryRows> rows = entry->rows;
  const std::optional<StoreFailure> failure = entry->failure;
  lock.unlock();
  visit_rows(*rows, store, read, visit);
  {
    std::lock_guard set_lock(set.mutex);
    std::lock_guard entry_lock(entry->mutex);
    auto& waiting = entry->waiting;
    if (auto w = std::find(waiting.begin(), waiting.end(), read.limit); w != waiting.end()) waiting.erase(w);
    if (waiting.empty()) {
      // Every expected reader has its rows: they go with the last one
      // using them, and a reader after that reads the store again.
      auto it = set.stores.find(key);
      if (it != set.stores.end() && it->second == entry) set.stores.erase(it);
    } else if (const std::uint64_t need = *std::max_element(waiting.begin(), waiting.end()); need < entry->kept) {
      entry->kept = need;
      if (need < entry->rows->rows.size()) entry->rows = first_rows(*entry->rows, static_cast<std::size_t>(need));
    }
  }
  return {true, failure};
}

// The step that failed, when one did (kept as a field of a shared read).
std::optional<StoreFailure> read_snapshot_rows(const HistoryStore& store, std::uint64_t limit,
                                               const SnapshotLimits& limits, std::string_view prefix,
                                               std::string_view fallback, HistoryRows& rows) {
  Snapshot snap(store.file, prefix, fallback, limits);
  if (!snap.ok())
    return StoreFailure{snap.failure() == Snapshot::Failure::Snapshot ? StoreStep::Snapshot : StoreStep::Open,
                        snap.error()};
  rows = newest_rows(snap.db(), store.engine, limit);
  if (rows.damage) return StoreFailure{StoreStep::Read, *rows.damage};
  return std::nullopt;
}

Result<void, StoreFailure> outcome(std::optional<StoreFailure> failure) {
  if (failure) return Failure<StoreFailure>{std::move(*failure)};
  return {};
}

}  // namespace

SharedHistoryRows::SharedHistoryRows(std::vector<std::uint64_t> reader_limits,
                                     std::chrono::steady_clock::time_point deadline) {
  active_rows().enter([&] {
    auto set = std::make_shared<SharedRowSet>();
    set->limit = reader_limits.empty() ? 0 : *std::max_element(reader_limits.begin(), reader_limits.end());
    set->reader_limits = std::move(reader_limits);
    set->deadline = deadline;
    return set;
  });
}

SharedHistoryRows::~SharedHistoryRows() { active_rows().leave(); }

std::string history_rows_sql(Engine engine, std::uint64_t limit) {
  return rows_sql_head(engine) + " LIMIT " + std::to_string(limit);
}

Result<> read_history_rows(sqlite3* db, const HistoryStore& store, const HistoryRead& read,
                           const HistoryVisitor& visit) {
  if (auto set = row_set_for(store, read)) {
    // The caller's open copy fills the shared rows when it is the first.
    Served done = serve_shared(*set, store, read, visit, [&](SharedRows& entry, const SharedRowSet& s) {
      HistoryRows rows = newest_rows(db, store.engine, s.limit);
      if (rows.damage) entry.failure = StoreFailure{StoreStep::Read, *rows.damage};
      entry.rows = std::make_shared<const HistoryRows>(std::move(rows));
    });
    if (done.served) {
      if (done.failure) return failure(std::move(done.failure->error));
      return {};
    }
  }
  HistoryRows rows = newest_rows(db, store.engine, read.limit);
  visit_rows(rows, store, read, visit);
  if (rows.damage) return failure(std::move(*rows.damage));
  return {};
}

Result<void, StoreFailure> read_history(const HistoryStore& store, const HistoryRead& read,
                                        std::string_view snapshot_prefix, std::string_view snapshot_fallback,
                                        const HistoryVisitor& visit) {
  if (auto set = row_set_for(store, read)) {
    Served done = serve_shared(*set, store, read, visit, [&](SharedRows& entry, const SharedRowSet& s) {
      // The set's limits, not this reader's, bound the one read every reader shares.
      HistoryRows rows;
      entry.failure = read_snapshot_rows(store, s.limit, SnapshotLimits{s.deadline}, snapshot_prefix,
                                         snapshot_fallback, rows);
      entry.rows = std::make_shared<const HistoryRows>(std::move(rows));
    });
    if (done.served) return outcome(std::move(done.failure));
  }
  SnapshotLimits limits;
  if (read.deadline) limits.deadline = *read.deadline;
  HistoryRows rows;
  auto failed = read_snapshot_rows(store, read.limit, limits, snapshot_prefix, snapshot_fallback, rows);
  visit_rows(rows, store, read, visit);
  return outcome(std::move(failed));
}

std::optional<std::string> history_warning(const HistoryStore& store, const Result<void, StoreFailure>& read) {
  if (read.ok) return std::nullopt;
  const StoreFailure* failure = &read.error;
  if (failure->step == StoreStep::Snapshot && failure->error != SNAPSHOT_TOO_LARGE &&
      failure->error != SNAPSHOT_TOO_SLOW)
    return std::nullopt;
  std::string name = store.browser + " ";
  if (!store.profile.empty()) name += store.profile + "/";
  name += sanitize_utf8(store.file.filename().native());
  return store_warning(*failure, name);
}

std::optional<HistorySpan> read_history_span(sqlite3* db, Engine engine) {
  const std::string_view sql =
      engine == Engine::Chromium ? SQL_HISTORY_SPAN : engine == Engine::Safari ? SQL_SAFARI_SPAN : SQL_FIREFOX_SPAN;
  Statement s(db, sql);
  if (!s.step()) return std::nullopt;
  HistorySpan span;
  const std::int64_t count = s.int64(0).value_or(0);
  span.total = count >= 1 ? static_cast<std::uint64_t>(count) : 0;
  span.oldest_unix = time_at(s, 1, engine).unix_time;
  span.newest_unix = time_at(s, 2, engine).unix_time;
  return span;
}

void read_visit_counts(sqlite3* db, Engine engine,
                       const std::function<void(std::string_view url, std::int64_t visits)>& each) {
  const std::string_view sql =
      engine == Engine::Chromium ? SQL_HISTORY_SITES : engine == Engine::Safari ? SQL_SAFARI_SITES : SQL_FIREFOX_SITES;
  Statement s(db, sql);
  while (s.step()) {
    const auto url = s.text_view(0);
    if (!url) continue;
    const auto visits = s.int64(1);
    if (!visits && engine == Engine::Chromium) continue;
    each(*url, visits.value_or(0));
  }
}

void read_recent_searches(sqlite3* db,
                          const std::function<void(std::string&& term, std::optional<std::int64_t> unix_time)>& each) {
  Statement s(db, SQL_HISTORY_SEARCHES);
  while (s.step()) {
    const auto term = s.text_view(0);
    const auto when = s.int64(1);
    if (!term || !when) continue;
    std::string cut;
    append_cut(cut, *term, MAX_READ_TITLE_BYTES);
    each(std::move(cut), chromium_time_to_unix(*when));
  }
}

void read_firefox_query_urls(sqlite3* db,
                             const std::function<bool(std::string_view url, std::optional<std::int64_t> unix_time)>& each) {
  Statement s(db, SQL_FIREFOX_QUERY_URLS);
  while (s.step()) {
    const auto url = s.text_view(0);
    const auto when = s.int64(1);
    if (!url) continue;
    if (!each(*url, when ? firefox_time_to_unix(*when) : std::nullopt)) return;
  }
}

}  // namespace cw::browsers
