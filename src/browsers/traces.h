// What a browser profile keeps that outlives "clear history": address-bar
// shortcuts and typed address-bar text, site icons, most-visited tiles,
// downloads and the open and closed tabs of the session files. One record
// per store that exists in a profile, with how many entries it holds, its
// newest time, a few samples and the text the user typed that it keeps (for
// the prompt test). Databases are read through private snapshots and session
// files through their decoders (decoders/snss.h, decoders/mozlz4.h); never
// writes and never opens a browser's database itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browsers/catalog.h"

namespace cw::browsers {

// What each store is, in the words the report uses.
inline constexpr std::string_view TRACE_SHORTCUTS = "Address-bar shortcuts";
inline constexpr std::string_view TRACE_SESSIONS = "Open and closed tabs";
inline constexpr std::string_view TRACE_ICONS = "Site icons";
inline constexpr std::string_view TRACE_TILES = "Most-visited tiles";
inline constexpr std::string_view TRACE_DOWNLOADS = "Downloads";
inline constexpr std::string_view TRACE_TYPED = "Typed address-bar text";

inline constexpr std::size_t TRACE_SAMPLES_MAX = 5;
// Typed texts kept per store for the prompt test, each cut to
// TRACE_TYPED_MAX_BYTES. Sample texts and addresses are cut like history
// titles and addresses (browsers/history.h).
inline constexpr std::size_t TRACE_TYPED_MAX = 200;
inline constexpr std::size_t TRACE_TYPED_MAX_BYTES = 8192;

// Where a typed text was found: the address bar's own stores, or a session
// file (form fields and unsent text of open and closed tabs).
enum class TypedWhere { AddressBar, Session };

struct TypedText {
  std::string text;  // as stored (may be invalid UTF-8)
  std::string url;   // the page it was typed into or led to ("" when unknown)
  std::optional<std::int64_t> unix_time;
  TypedWhere where;
};

// One sample entry: a title, a typed text or a file name, and its address.
struct TraceSample {
  std::string text;
  std::string url;
  std::optional<std::int64_t> unix_time;
};

struct TraceStore {
  std::string_view store;  // one of the TRACE_* labels
  std::filesystem::path file;
  std::uint64_t entries = 0;
  std::optional<std::int64_t> newest_unix;
  std::vector<TraceSample> samples;  // at most TRACE_SAMPLES_MAX, newest first where times are kept
  std::vector<TypedText> typed;      // at most TRACE_TYPED_MAX; a text that only begins another one for the same address is left out
  // The store exists but could not be read in full ("read Favicons: file
  // is not a database"); the figures keep what was read.
  std::optional<std::string> warning;
};

// The trace stores of one profile folder that hold an entry or could not be
// read, in a fixed order:
//  - Chromium family: "Shortcuts" (omni_box_shortcuts), "Network Action
//    Predictor" (network_action_predictor), "Favicons" (icon_mapping),
//    "Top Sites" (top_sites), the "downloads" table of "History", and the
//    session files "Sessions/Session_*" and "Sessions/Tabs_*".
//  - Firefox: moz_inputhistory and the downloads of moz_annos in
//    "places.sqlite", "favicons.sqlite" (moz_pages_w_icons), and the session
//    store "sessionstore.jsonlz4" with "sessionstore-backups/*.jsonlz4" and
//    "*.baklz4".
// Safari: none.
std::vector<TraceStore> read_trace_stores(Engine engine, const std::filesystem::path& profile);

// Keeps `text` for the prompt test unless it only begins a text already kept
// for the same address (typing "how do" then "how do I" leaves both in the
// address bar's stores); a longer one replaces the shorter.
void keep_typed(std::vector<TypedText>& kept, TypedText&& text);
// A sample with its text and address cut to the history reader's lengths.
TraceSample cut_sample(std::string_view text, std::string_view url, std::optional<std::int64_t> when);

}  // namespace cw::browsers
