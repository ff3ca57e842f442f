// Chromium's session command files ("SNSS"): "Sessions/Session_<time>" keeps
// the open windows' tabs, "Sessions/Tabs_<time>" the recently closed ones.
// A file is the magic "SNSS", a little-endian i32 version, then commands, each
// a u16 size, a u8 command id and size - 1 bytes of payload. The navigation
// commands (id 6 in session files, 1 in closed-tab files) hold a Pickle
// (u32 payload size, then 4-byte aligned fields): tab id, navigation index,
// URL (u32 length + bytes), title (u32 length in UTF-16 units + UTF-16LE),
// the encoded page state (u32 length + bytes; its form-field values are
// UTF-16LE), transition, type mask, referrer, referrer policy, original URL,
// user-agent flag and the time (Chromium microseconds). Decoding only; every
// read is bounds-checked, a truncated command ends the file without losing
// the commands before it. See docs/formats.md, "SNSS session files".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace cw::decoders {

enum class SnssKind { Session, Tabs };

struct SnssLimits {
  std::size_t max_commands = 200000;
  std::size_t max_texts_per_entry = 64;
  // Shortest UTF-16 run of the page state reported, in characters.
  std::size_t min_text_chars = 4;
};

struct SnssNavigation {
  std::int32_t tab_id = 0;
  std::int32_t index = 0;
  std::string url;    // as stored
  std::string title;  // UTF-8 (bad UTF-16 replaced)
  std::optional<std::int64_t> chromium_time;  // microseconds since 1601
  // The UTF-16 texts of the page state (form-field values among them), as
  // UTF-8, each once, in file order.
  std::vector<std::string> page_texts;
};

struct SnssFile {
  std::int32_t version = 0;
  std::uint64_t commands = 0;
  std::vector<SnssNavigation> navigations;
  bool truncated = false;  // the last command was cut short
  bool capped = false;     // max_commands reached
};

// Fails only when the bytes do not begin with an SNSS header.
Result<SnssFile> decode_snss(std::string_view bytes, SnssKind kind, const SnssLimits& limits = {});

// The runs of at least `min_chars` UTF-16LE characters in `bytes` at either
// byte parity that hold an ASCII character and no control character other
// than tab and line breaks, as UTF-8.
std::vector<std::string> utf16_runs(std::string_view bytes, std::size_t min_chars, std::size_t max_runs);

}  // namespace cw::decoders
