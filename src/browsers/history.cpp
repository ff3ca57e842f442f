// The history statements of each engine and the one loop that reads them.
#include "browsers/history.h"

#include <algorithm>
#include <cstdint>

#include "base/snapshot.h"
#include "base/text.h"
#include "browsers/times.h"

namespace cw::browsers {

namespace {

std::string_view rows_sql_head(Engine engine) {
  switch (engine) {
    case Engine::Chromium: return "SELECT url, title, last_visit_time FROM urls ORDER BY last_visit_time DESC";
    case Engine::Safari:
      return "SELECT i.url, COALESCE(v.title, '') AS title, v.visit_time FROM history_items i "
             "JOIN history_visits v ON v.history_item = i.id ORDER BY v.visit_time DESC";
    case Engine::Firefox:
      return "SELECT url, COALESCE(title, ''), last_visit_date FROM moz_places "
             "WHERE last_visit_date IS NOT NULL ORDER BY last_visit_date DESC";
  }
  return {};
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

}  // namespace

std::string history_rows_sql(Engine engine, std::uint64_t limit) {
  return std::string(rows_sql_head(engine)) + " LIMIT " + std::to_string(limit);
}

void read_history_rows(sqlite3* db, const HistoryStore& store, const HistoryRead& read, const HistoryVisitor& visit) {
  Statement s(db, std::string(rows_sql_head(store.engine)) + " LIMIT ?");
  if (!bind_limit(s, read.limit)) return;
  while (s.step()) {
    auto url = s.text(0);
    if (!url) continue;
    auto title = s.text(1);
    const StoredTime when = time_at(s, 2, store.engine);
    if (read.whole_rows_only && (!title || !when.stored)) continue;
    HistoryEntry entry{std::move(*url), std::move(title).value_or(std::string()), when.unix_time, store.browser,
                       store.profile};
    if (!visit(std::move(entry))) return;
  }
}

std::optional<StoreFailure> read_history(const HistoryStore& store, const HistoryRead& read,
                                         std::string_view snapshot_prefix, std::string_view snapshot_fallback,
                                         const HistoryVisitor& visit) {
  SnapshotLimits limits;
  if (read.deadline) limits.deadline = *read.deadline;
  Snapshot snap(store.file, snapshot_prefix, snapshot_fallback, limits);
  if (!snap.ok())
    return StoreFailure{snap.failure() == Snapshot::Failure::Snapshot ? StoreStep::Snapshot : StoreStep::Open,
                        snap.error()};
  read_history_rows(snap.db(), store, read, visit);
  if (auto damage = damage_of(snap.db())) return StoreFailure{StoreStep::Read, std::move(*damage)};
  return std::nullopt;
}

std::optional<std::string> history_warning(const HistoryStore& store, const std::optional<StoreFailure>& failure) {
  if (!failure) return std::nullopt;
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
    auto term = s.text(0);
    const auto when = s.int64(1);
    if (!term || !when) continue;
    each(std::move(*term), chromium_time_to_unix(*when));
  }
}

}  // namespace cw::browsers
