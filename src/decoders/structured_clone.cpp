// A flat walk over V8's structured-clone tags. The stream is prefix-coded:
// every tag is followed by a payload whose shape the tag alone decides, and
// containers are just open and close tags, so no nesting needs tracking.
#include "decoders/structured_clone.h"

#include <snappy.h>

#include "base/text.h"
#include "decoders/byte_reader.h"
#include "decoders/string_encodings.h"

namespace cw::decoders {

namespace {

constexpr std::uint8_t VERSION_TAG = 0xFF;
constexpr std::uint8_t TRAILER_TAG = 0xFE;          // Blink: offset and size of a trailer
constexpr std::size_t TRAILER_BYTES = 12;           // uint64 offset, uint32 size
constexpr std::uint32_t FIRST_TRAILER_VERSION = 21;
constexpr std::uint32_t WRAPPED_PSEUDO_VERSION = 17;  // Blink's marker for processed values
constexpr std::uint8_t WRAPPED_IN_BLOB = 1;
constexpr std::uint8_t WRAPPED_SNAPPY = 2;
constexpr int MAX_WRAPPING = 2;

bool is_ascii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

class Walker {
 public:
  Walker(std::string_view bytes, const StringSink& sink, const CloneLimits& limits, CloneStats& stats)
      : r_(bytes), bytes_(bytes), sink_(sink), limits_(limits), stats_(stats) {}

  // Walks tags to the end; switches to scanning at the first unknown tag.
  void walk(std::uint32_t version) {
    version_ = version;
    while (!r_.done() && !halted()) {
      const std::size_t at = r_.pos();
      if (!step()) {
        scan_from(at);
        return;
      }
    }
  }

  // Reports every plausible tagged string from `from` on.
  void scan_from(std::size_t from) {
    stats_.scanned = true;
    std::size_t i = from;
    while (i < bytes_.size() && !halted()) {
      const auto tag = static_cast<std::uint8_t>(bytes_[i]);
      if (tag == '"' || tag == 'c' || tag == 'S') {
        ByteReader rr(bytes_.substr(i + 1));
        auto len = rr.varint32();
        if (len && *len <= rr.remaining()) {
          const std::string_view body = rr.rest().substr(0, *len);
          const std::size_t chars = tag == 'c' ? body.size() / 2 : body.size();
          if (chars >= limits_.scan_min_chars && plausible(tag, body)) {
            emit(tag, body);
            i += 1 + (rr.pos()) + *len;
            continue;
          }
        }
      }
      ++i;
    }
  }

 private:
  bool halted() const { return stats_.stopped || stats_.capped; }

  // One tag and its payload; false for a tag this walker does not know or a
  // payload that does not fit.
  bool step() {
    const auto tag = r_.u8();
    if (!tag) return false;
    switch (*tag) {
      case 0x00:  // padding
      case '-': case '_': case '0': case 'T': case 'F':  // the hole, undefined, null, booleans
      case 'o': case 'y': case 'x': case ';': case '\'':  // object, boolean objects, map, set begin
        return true;
      case 's':  // string object: a string value follows (older streams: UTF-8 bytes)
        if (version_ < 12) return string_payload('S');
        return true;
      case VERSION_TAG:
      case '?': case 'I': case 'U': case '^': case '{': case 'a': case 'A': case ':': case ',': case 't': case 'u':
      case 'm':
        return r_.varint().has_value();
      case '@': case '$':
        return r_.varint().has_value() && r_.varint().has_value();
      case 'N': case 'D': case 'n':
        return r_.skip(8);
      case 'Z': case 'z': {
        auto bitfield = r_.varint32();
        return bitfield && r_.skip((*bitfield >> 1) & 0x3FFFFFFF);
      }
      case '"': case 'c': case 'S':
        return string_payload(*tag);
      case 'R': {  // regular expression: pattern string, then flags
        auto inner = r_.u8();
        if (!inner || (*inner != '"' && *inner != 'c' && *inner != 'S')) return false;
        auto body = r_.length_prefixed();
        return body && r_.varint().has_value();
      }
      case 'B': {
        auto len = r_.varint();
        return len && r_.skip(*len);
      }
      case '~': {  // resizable array buffer: length, maximum length, bytes
        auto len = r_.varint();
        return len && r_.varint().has_value() && r_.skip(*len);
      }
      case 'V': {  // view: sub-tag, offset, length (and flags from version 14)
        if (!r_.u8() || !r_.varint() || !r_.varint()) return false;
        return version_ < 14 || r_.varint().has_value();
      }
      case 'r':  // error: sub-tags until '.'; message and stack carry a string
        for (;;) {
          auto sub = r_.u8();
          if (!sub) return false;
          if (*sub == '.') return true;
          if (*sub == 'm' || *sub == 's') {
            auto inner = r_.u8();
            if (!inner || (*inner != '"' && *inner != 'c' && *inner != 'S') || !string_payload(*inner)) return false;
          } else if (*sub != 'E' && *sub != 'R' && *sub != 'F' && *sub != 'S' && *sub != 'T' && *sub != 'U') {
            return false;
          }
        }
      default:
        return false;  // host objects and anything newer: scan instead
    }
  }

  bool string_payload(std::uint8_t tag) {
    auto body = r_.length_prefixed();
    if (!body) return false;
    emit(tag, *body);
    return true;
  }

  static bool plausible(std::uint8_t tag, std::string_view body) {
    if (tag == 'c') {
      if (body.size() % 2 != 0) return false;
      for (std::size_t i = 0; i + 1 < body.size(); i += 2) {
        const unsigned u = static_cast<unsigned char>(body[i]) | static_cast<unsigned char>(body[i + 1]) << 8;
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r') return false;
      }
      return true;
    }
    for (char ch : body) {
      const auto u = static_cast<unsigned char>(ch);
      if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0x7F) return false;
    }
    return true;
  }

  void emit(std::uint8_t tag, std::string_view body) {
    if (stats_.strings >= limits_.max_strings) {
      stats_.capped = true;
      return;
    }
    ++stats_.strings;
    std::string_view text = body;  // ASCII one-byte strings pass as they are
    if (tag == 'c' || tag == 'S' || !is_ascii(body)) {
      text_.clear();
      if (tag == 'c') append_utf16le_as_utf8(body, text_);
      else if (tag == 'S') append_utf8_repaired(body, text_);
      else append_latin1_as_utf8(body, text_);
      text = text_;
    }
    if (!sink_(text)) stats_.stopped = true;
  }

  ByteReader r_;
  std::string_view bytes_;
  const StringSink& sink_;
  const CloneLimits& limits_;
  CloneStats& stats_;
  std::uint32_t version_ = 0;
  std::string text_;
};

void walk_value(std::string_view value, const StringSink& sink, const CloneLimits& limits, CloneStats& stats,
                int wrapping) {
  ByteReader r(value);
  if (r.peek() != VERSION_TAG) {
    Walker(value, sink, limits, stats).scan_from(0);
    return;
  }
  r.u8();
  auto outer = r.varint32();
  if (!outer) return;
  stats.serialized = true;
  if (*outer == WRAPPED_PSEUDO_VERSION && r.peek() != VERSION_TAG) {
    const auto how = r.u8();
    if (how == WRAPPED_IN_BLOB) {
      stats.in_blob_file = true;
      return;
    }
    if (how != WRAPPED_SNAPPY || wrapping >= MAX_WRAPPING) return;
    const std::string_view packed = r.rest();
    std::size_t len = 0;
    if (!snappy::GetUncompressedLength(packed.data(), packed.size(), &len)) return;
    if (len > limits.max_unwrapped_bytes) {
      stats.capped = true;
      return;
    }
    std::string unpacked(len, '\0');
    if (!snappy::RawUncompress(packed.data(), packed.size(), unpacked.data())) return;
    walk_value(unpacked, sink, limits, stats, wrapping + 1);
    return;
  }
  std::uint32_t version = *outer;
  if (version >= FIRST_TRAILER_VERSION && r.peek() == TRAILER_TAG) r.skip(1 + TRAILER_BYTES);
  if (r.peek() == VERSION_TAG) {  // V8's own header inside Blink's
    r.u8();
    auto inner = r.varint32();
    if (!inner) return;
    version = *inner;
  }
  Walker walker(value.substr(r.pos()), sink, limits, stats);
  walker.walk(version);
}

}  // namespace

CloneStats serialized_value_strings(std::string_view value, const StringSink& sink, const CloneLimits& limits) {
  CloneStats stats;
  walk_value(value, sink, limits, stats, 0);
  return stats;
}

CloneStats indexeddb_value_strings(std::string_view value, const StringSink& sink, const CloneLimits& limits) {
  ByteReader r(value);
  if (!r.varint()) return {};
  return serialized_value_strings(r.rest(), sink, limits);
}

bool is_indexeddb_record_key(std::string_view key) {
  if (key.empty()) return false;
  const auto first = static_cast<std::uint8_t>(key[0]);
  const std::size_t db_len = (first >> 5) + 1;
  const std::size_t store_len = ((first >> 2) & 0x7) + 1;
  const std::size_t index_len = (first & 0x3) + 1;
  if (key.size() <= 1 + db_len + store_len + index_len) return false;  // the record's own key follows
  auto id = [&](std::size_t at, std::size_t len) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < len; ++i) v |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(key[at + i])) << (8 * i);
    return v;
  };
  const std::uint64_t db = id(1, db_len);
  const std::uint64_t store = id(1 + db_len, store_len);
  const std::uint64_t index = id(1 + db_len + store_len, index_len);
  return db != 0 && store != 0 && index == 1;
}

CloneStats indexeddb_entry_strings(const LevelDbEntry& entry, const StringSink& sink, const CloneLimits& limits) {
  if (entry.kind != EntryKind::Put || !is_indexeddb_record_key(entry.key)) return {};
  return indexeddb_value_strings(entry.value, sink, limits);
}

std::optional<std::string> indexeddb_origin(std::string_view folder_name) {
  constexpr std::string_view SUFFIX = ".indexeddb.leveldb";
  if (!folder_name.ends_with(SUFFIX)) return std::nullopt;
  std::string_view id = folder_name.substr(0, folder_name.size() - SUFFIX.size());
  const auto scheme_end = id.find('_');
  const auto port_start = id.rfind('_');
  if (scheme_end == std::string_view::npos || port_start <= scheme_end) return std::nullopt;
  const std::string_view scheme = id.substr(0, scheme_end);
  const std::string_view host = id.substr(scheme_end + 1, port_start - scheme_end - 1);
  const std::string_view port = id.substr(port_start + 1);
  if (scheme.empty() || host.empty() || port.empty()) return std::nullopt;
  for (char c : port)
    if (c < '0' || c > '9') return std::nullopt;
  std::string out = sanitize_utf8(scheme) + "://" + sanitize_utf8(host);
  if (port != "0") out += ":" + std::string(port);
  return out;
}

}  // namespace cw::decoders
