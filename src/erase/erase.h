// Erasing chosen kinds of browser data from the browsers' own stores: the one
// code path of this program that writes browser files. Per profile it refuses
// while the browser runs, copies every file it will change into a new
// owner-only backup folder before the first write, deletes inside one
// transaction per database, checks the database's integrity before it
// commits, and rolls a database back (from its backup when anything reached
// the file) on any failure, or on a stop signal that comes before the
// commits (one during the commits waits for them). A store reached through
// a link, with another hard link or that is no regular file is skipped and
// named; a store whose own (not the browser's) triggers would run on the
// changes is refused. Files keep their owner and mode; another user's
// profile is erased only by root, and its backup is given to that user. The
// manifest records each store's state, so a kill shows as unfinished. A dry
// run works on private copies and changes nothing, not even the backup
// folder. Each run first removes what ended runs left (dry runs' copies;
// on a real erase, half-made backups). Never prints or returns a cookie
// value, password or form value; kept hosts only ever reach SQL as bound
// parameters.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "base/scan_progress.h"
#include "browsers/catalog.h"

namespace cw::erase {

namespace fs = std::filesystem;

// What the user chose; the defaults are the erase dialog's.
struct Selection {
  bool history = true;
  bool cookies_third_party = true;
  bool cookies_first_party = true;
  bool search_history = true;
  bool autofill = true;
  bool saved_logins = false;
  // Sites whose cookies stay (with their subdomains), in the order added.
  std::vector<std::string> keep_signed_in_hosts;
};

enum class Category { History, CookiesThirdParty, CookiesFirstParty, SearchHistory, Autofill, SavedLogins };
inline constexpr std::size_t CATEGORY_COUNT = 6;
// The record keys, in Category order.
inline constexpr std::array<std::string_view, CATEGORY_COUNT> CATEGORY_KEYS = {
    "history", "cookies_third_party", "cookies_first_party", "search_history", "autofill", "saved_logins"};
bool chosen(const Selection& s, Category c);

// Whether a cookie host (without leading dots) is a tracking host.
using TrackerTest = std::function<bool(std::string_view host)>;

struct Request {
  Selection selection;
  bool dry_run = false;
  // Only these browsers; empty: every installed one.
  std::vector<browsers::BrowserKind> browsers;
  TrackerTest is_tracker;
  // Progress under the "erase" stage; none when null.
  const EventBus* events = nullptr;
};

enum class Outcome {
  Erased,      // every chosen store of the profile was erased and committed
  WouldErase,  // dry run: the counts say what an erase would delete
  Refused,     // the browser runs (or holds a database): nothing was touched
  Failed,      // something failed; `message` says which stores were rolled back
};
std::string_view to_string(Outcome o);

struct ProfileResult {
  browsers::BrowserKind kind;
  std::string browser;  // display name
  fs::path profile;     // the profile folder (Safari: the history file's folder)
  Outcome outcome = Outcome::Erased;
  // Rows deleted (or that would be) per category, in Category order; absent
  // where the category was not chosen or the profile has no store for it.
  std::array<std::optional<std::uint64_t>, CATEGORY_COUNT> deleted{};
  // "close Chrome first", or what failed; empty when all went well.
  std::string message;
  // Chosen stores left alone because they could only be written through a
  // link ("History is a link", "History has another hard link").
  std::vector<std::string> skipped;
  // The stores whose changes were committed, by file name, in the order they
  // were erased ("History", "Favicons", "Shortcuts").
  std::vector<std::string> changed;
};

// A kept host and whether any cookie of a profile the erase reached was
// kept for it.
struct KeptHost {
  std::string host;
  bool matched = false;
};

struct Report {
  bool dry_run = false;
  std::vector<ProfileResult> profiles;
  // The selection's kept hosts as matched, in its order.
  std::vector<KeptHost> kept;
  // The backup folder made for this erase; none on a dry run or when nothing
  // was written.
  std::optional<fs::path> backup;
};

inline constexpr std::string_view ERASE_TITLE = "Erasing browser data";
// A profile reached after a stop signal, or whose writes a stop signal met
// before they were committed, is left as it was and reported failed with
// this (base/signal_cleanup.h); the signal then ends the process.
inline constexpr std::string_view STOPPED = "stopped by an interrupt";

Report erase_browser_data(const Request& request);

// The answer record: {"dry_run", "profiles": [{"browser", "profile", "outcome",
// "deleted": {category: rows, ...}, "message", "skipped_stores",
// "changed_stores"}],
// "skipped": [{"browser", "profile", "reason"}], "kept": [{"host",
// "matched"}], "backup"}. Paths that are not UTF-8 are repaired.
Json to_json(const Report& report);
// The browser called `name` in records ("Microsoft Edge"), not Arc.
std::optional<browsers::BrowserKind> browser_named(std::string_view name);

// A kept host as matched: lower-case, without surrounding dots or a leading
// "www."; empty when nothing is left.
std::string normalize_kept_host(std::string_view host);
// Whether a cookie host (leading dots allowed) is a kept host or lies below one.
bool is_kept_cookie_host(std::string_view cookie_host, const std::vector<std::string>& normalized_kept);
// Which kept host a cookie host is or lies below, by its index.
std::optional<std::size_t> kept_cookie_host(std::string_view cookie_host, const std::vector<std::string>& normalized_kept);

// Tests only: called before each database of a real erase is committed; a
// failure it answers is handled as a failed commit of that database.
using CommitHook = std::function<Result<>(const fs::path& database)>;
void set_commit_hook_for_tests(CommitHook hook);
// Tests only: called before each store of a real erase is copied into the
// backup; a failure it answers is handled as a failed copy.
void set_copy_hook_for_tests(CommitHook hook);

}  // namespace cw::erase
