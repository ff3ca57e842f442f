#include "chromium/store_read.h"

#include "base/json.h"
#include "chromium/snapshot.h"

namespace cw::chromium {

bool file_exists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

std::optional<std::string> utf8_path(const std::filesystem::path& path) {
  const std::string& raw = path.native();
  if (!is_valid_utf8(raw)) return std::nullopt;
  return raw;
}

std::uint64_t count_of(sqlite3* db, std::string_view sql) {
  Statement s(db, sql);
  if (!s.step()) return 0;
  const auto n = s.int64(0);
  return n && *n >= 1 ? static_cast<std::uint64_t>(*n) : 0;
}

}  // namespace cw::chromium
