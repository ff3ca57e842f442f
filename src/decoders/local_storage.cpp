#include "decoders/local_storage.h"

#include "base/text.h"
#include "decoders/string_encodings.h"

namespace cw::decoders {

namespace {
constexpr char UTF16_FORMAT = 0;
constexpr char LATIN1_FORMAT = 1;
}  // namespace

std::optional<LocalStorageKey> parse_local_storage_key(std::string_view key) {
  if (!key.starts_with('_')) return std::nullopt;
  const auto nul = key.find('\0');
  if (nul == std::string_view::npos || nul == 1) return std::nullopt;
  LocalStorageKey out;
  out.origin = sanitize_utf8(key.substr(1, nul - 1));
  auto name = decode_local_storage_string(key.substr(nul + 1));
  out.name = name ? std::move(*name) : std::string();
  return out;
}

std::optional<std::string> decode_local_storage_string(std::string_view stored) {
  if (stored.size() < 2) return std::nullopt;
  if (stored[0] == UTF16_FORMAT) return utf16le_to_utf8(stored.substr(1));
  if (stored[0] == LATIN1_FORMAT) return latin1_to_utf8(stored.substr(1));
  return std::nullopt;
}

}  // namespace cw::decoders
