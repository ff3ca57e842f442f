// The session files of a profile as one "Open and closed tabs" trace store:
// Chromium's "Sessions/Session_*" (open tabs) and "Sessions/Tabs_*" (closed
// tabs), read with the SNSS decoder; Firefox's "sessionstore.jsonlz4" and
// the files of "sessionstore-backups" ("*.jsonlz4", "*.baklz4"), read with
// the mozLz4 decoder. The entries are the distinct pages (address and title)
// of open and closed tabs and windows; the typed texts are the form-field
// values the browser keeps to restore them (an unsent message among them).
// Reads each file whole, up to SESSION_FILE_MAX_BYTES; never writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "browsers/traces.h"

namespace cw::browsers {

inline constexpr std::uintmax_t SESSION_FILE_MAX_BYTES = 64u << 20;
// At most this many session files of a profile are read, newest first.
inline constexpr std::size_t SESSION_FILES_MAX = 16;

// Nothing when the profile keeps no session file.
std::optional<TraceStore> read_chromium_sessions(const std::filesystem::path& profile);
std::optional<TraceStore> read_firefox_sessions(const std::filesystem::path& profile);

}  // namespace cw::browsers
