// What each chosen category deletes, per store of a profile: the store
// files of each engine and the fixed statements run on them. Statements are
// constant text; kept hosts and row ids only ever arrive as bound
// parameters. Runs inside the caller's transaction and never commits.
// Formats: docs/formats.md, "Chromium History", "Chromium Cookies", "Chromium Login Data",
// "Chromium Web Data", "Safari History.db", "Firefox places.sqlite", "Firefox stores the erase
// changes (cookies, form history, logins)".
#pragma once

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "erase/erase.h"

namespace cw::erase {

using Deleted = std::array<std::optional<std::uint64_t>, CATEGORY_COUNT>;

struct EraseContext {
  const Selection& selection;
  std::vector<std::string> kept;  // normalized
  const TrackerTest& is_tracker;
  // Per kept host: whether a cookie was kept for it.
  mutable std::vector<bool> kept_matched;
};

using Applier = Result<> (*)(sqlite3* db, const EraseContext& ctx, Deleted& deleted);
// A store that is not a database: its new bytes from its current ones.
using Rewriter = Result<std::string> (*)(const std::string& bytes, const EraseContext& ctx, Deleted& deleted);

struct StoreSpec {
  // The label in progress events ("History database").
  std::string_view label;
  // Paths relative to the profile folder; the first that exists is used. A
  // path ending in "*" names every entry of its folder whose name begins
  // with the rest, each erased as a store of its own.
  std::vector<std::string_view> files;
  std::vector<Category> categories;
  // Exactly one of the two.
  Applier apply = nullptr;
  Rewriter rewrite = nullptr;
  // The browser's own triggers, as its schema creates them (whitespace
  // aside); any other trigger that the statements would run refuses the store.
  std::vector<std::string_view> own_triggers = {};
};

// The stores of a profile of this engine, in the order they are erased.
const std::vector<StoreSpec>& stores_for(browsers::Engine engine);

// Runs one fixed statement with its text parameters bound; the rows it changed.
Result<std::uint64_t> run_statement(sqlite3* db, std::string_view sql, const std::vector<std::string>& params = {});
// The first column of the first row of a fixed statement, as text.
Result<std::string> query_text(sqlite3* db, std::string_view sql);
// The first column of every row of a fixed statement, as text.
Result<std::vector<std::string>> query_column(sqlite3* db, std::string_view sql);

}  // namespace cw::erase
