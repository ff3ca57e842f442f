#include "decoders/snss.h"

#include <algorithm>

#include "decoders/byte_reader.h"
#include "decoders/string_encodings.h"

namespace cw::decoders {

namespace {

constexpr std::uint8_t SESSION_UPDATE_TAB_NAVIGATION = 6;
constexpr std::uint8_t TABS_UPDATE_TAB_NAVIGATION = 1;

// A Pickle's fields: 4-byte aligned after a u32 payload size.
class PickleReader {
 public:
  explicit PickleReader(std::string_view bytes) : r_(bytes) {
    const auto size = r_.fixed32();
    ok_ = size.has_value();
  }
  bool ok() const { return ok_; }

  std::optional<std::int32_t> i32() {
    auto v = r_.fixed32();
    if (!v) return std::nullopt;
    return static_cast<std::int32_t>(*v);
  }
  std::optional<std::int64_t> i64() {
    auto v = r_.fixed64();
    if (!v) return std::nullopt;
    return static_cast<std::int64_t>(*v);
  }
  std::optional<std::string_view> bytes_field(std::uint64_t unit) {
    const auto n = r_.fixed32();
    if (!n) return std::nullopt;
    const std::uint64_t len = std::uint64_t{*n} * unit;
    auto out = r_.bytes(len);
    if (!out) return std::nullopt;
    r_.skip(std::min<std::uint64_t>((4 - len % 4) % 4, r_.remaining()));
    return out;
  }

 private:
  ByteReader r_;
  bool ok_ = false;
};

bool allowed_unit(std::uint16_t u) {
  if (u == 0x09 || u == 0x0A || u == 0x0D) return true;
  if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0)) return false;
  return u != 0xFFFE && u != 0xFFFF;
}

}  // namespace

std::vector<std::string> utf16_runs(std::string_view bytes, std::size_t min_chars, std::size_t max_runs) {
  std::vector<std::string> out;
  for (std::size_t parity = 0; parity < 2 && out.size() < max_runs; ++parity) {
    std::size_t start = parity, chars = 0;
    bool ascii = false;
    auto flush = [&](std::size_t end) {
      if (chars >= min_chars && ascii && out.size() < max_runs) {
        std::string text = utf16le_to_utf8(bytes.substr(start, end - start));
        if (std::find(out.begin(), out.end(), text) == out.end()) out.push_back(std::move(text));
      }
      chars = 0;
      ascii = false;
    };
    for (std::size_t at = parity; at + 1 < bytes.size(); at += 2) {
      const auto u = static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                                (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
      if (!allowed_unit(u)) {
        flush(at);
        start = at + 2;
        continue;
      }
      if (chars == 0) start = at;
      ++chars;
      if (u < 0x80) ascii = true;
    }
    flush(bytes.size() - ((bytes.size() - parity) % 2));
  }
  return out;
}

Result<SnssFile> decode_snss(std::string_view bytes, SnssKind kind, const SnssLimits& limits) {
  ByteReader r(bytes);
  const auto magic = r.bytes(4);
  const auto version = r.fixed32();
  if (!magic || *magic != "SNSS" || !version) return failure("not an SNSS session file");
  SnssFile out;
  out.version = static_cast<std::int32_t>(*version);
  const std::uint8_t navigation_id =
      kind == SnssKind::Session ? SESSION_UPDATE_TAB_NAVIGATION : TABS_UPDATE_TAB_NAVIGATION;
  while (!r.done()) {
    if (out.commands >= limits.max_commands) {
      out.capped = true;
      break;
    }
    const auto lo = r.u8();
    const auto hi = r.u8();
    if (!lo || !hi) {
      out.truncated = true;
      break;
    }
    const std::uint16_t size = static_cast<std::uint16_t>(*lo | (*hi << 8));
    const auto command = r.bytes(size);
    if (!command) {
      out.truncated = true;
      break;
    }
    ++out.commands;
    if (size == 0) continue;
    if (static_cast<std::uint8_t>((*command)[0]) != navigation_id) continue;
    PickleReader p(command->substr(1));
    if (!p.ok()) continue;
    SnssNavigation nav;
    const auto tab = p.i32();
    const auto index = p.i32();
    const auto url = p.bytes_field(1);
    if (!tab || !index || !url) continue;
    nav.tab_id = *tab;
    nav.index = *index;
    nav.url = std::string(*url);
    if (const auto title = p.bytes_field(2)) nav.title = utf16le_to_utf8(*title);
    if (const auto state = p.bytes_field(1)) {
      nav.page_texts = utf16_runs(*state, limits.min_text_chars, limits.max_texts_per_entry);
      // transition, type mask, referrer, referrer policy, original URL,
      // user-agent flag, then the time.
      if (p.i32() && p.i32() && p.bytes_field(1) && p.i32() && p.bytes_field(1) && p.i32())
        if (const auto when = p.i64(); when && *when > 0) nav.chromium_time = *when;
    }
    out.navigations.push_back(std::move(nav));
  }
  return out;
}

}  // namespace cw::decoders
