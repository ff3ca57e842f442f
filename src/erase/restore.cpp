// Restoring erase backups.
#include "erase/restore.h"

#include "base/files.h"
#include "base/platform.h"
#include "base/snapshot.h"
#include "base/text.h"
#include "erase/backup.h"
#include "erase/locks.h"

namespace cw::erase {

namespace fs = std::filesystem;

namespace {

// Whether some process holds the database (a failed exclusive lock).
bool database_held(const fs::path& file) {
  if (!path_exists(file)) return false;
  if (database_open_elsewhere(file)) return true;
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  SqliteDb db(raw);
  if (rc != SQLITE_OK) return false;  // not a database now: nothing holds it as one
  sqlite3_busy_timeout(raw, 0);
  const int begun = sqlite3_exec(raw, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
  if (begun == SQLITE_OK) {
    sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  return begun == SQLITE_BUSY || begun == SQLITE_LOCKED;
}

}  // namespace

std::vector<BackupSummary> list_erase_backups() {
  std::vector<BackupSummary> out;
  auto root = platform::location(platform::Loc::BackupsDir);
  if (!root) return out;
  for (auto& folder : list_backups(*root)) {
    auto m = read_manifest(folder);
    if (!m.ok) continue;
    BackupSummary s{folder, m.value.created_unix, {}};
    for (const auto& e : m.value.entries) s.browsers.emplace_back(browsers::display_name(e.kind));
    out.push_back(std::move(s));
  }
  return out;
}

Result<fs::path> find_backup(std::string_view path_or_name) {
  const fs::path given{std::string(path_or_name)};
  if (path_or_name.find('/') == std::string_view::npos && path_or_name != "." && path_or_name != "..") {
    if (auto root = platform::location(platform::Loc::BackupsDir); root && path_exists(*root / given / MANIFEST_NAME))
      return *root / given;
  }
  if (path_exists(given / MANIFEST_NAME)) return given;
  return failure("no backup called " + terminal_safe(path_or_name));
}

Result<std::vector<RestoredProfile>> restore_backup(const fs::path& backup) {
  auto manifest = read_manifest(backup);
  if (!manifest.ok) return failure(manifest.error);
  std::vector<RestoredProfile> out;
  for (const auto& e : manifest.value.entries) {
    RestoredProfile r{e.kind, std::string(browsers::display_name(e.kind)), e.profile, false, {}};
    bool running = held_profile_lock(browsers::info(e.kind).engine, e.profile).has_value();
    for (const auto& f : e.files) running = running || database_held(f.original);
    if (running) {
      r.message = "close " + r.browser + " first";
      out.push_back(std::move(r));
      continue;
    }
    r.restored = true;
    for (const auto& f : e.files) {
      auto put = restore_file(backup / e.folder, f);
      if (!put.ok) {
        r.restored = false;
        r.message += (r.message.empty() ? "" : "; ") + put.error;
      }
    }
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace cw::erase
