// Erase backups: a new owner-only folder (0700, files 0600) under the user's
// data folder per erase, holding a byte-exact copy of every file the erase
// changes (with the "-wal" and "-journal" companions that existed) and a
// manifest that says where each copy belongs. Restoring puts every file back
// byte-identical, removes companions that did not exist at backup time and
// the stale WAL index. Backups are never deleted by this program.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"
#include "browsers/catalog.h"

namespace cw::erase {

namespace fs = std::filesystem;

// The journal companions SQLite may keep beside a database.
inline constexpr const char* COMPANIONS[] = {"-wal", "-journal"};
inline constexpr std::string_view MANIFEST_NAME = "manifest.json";

struct BackupFile {
  fs::path original;
  // The copy's name inside its entry's folder; a companion's copy adds its suffix.
  std::string stored;
  mode_t mode = 0600;
  // Suffixes of the companions that existed (and were copied).
  std::vector<std::string> companions;
};

struct BackupEntry {
  browsers::BrowserKind kind;
  fs::path profile;
  // The entry's folder inside the backup ("1-Chrome").
  std::string folder;
  std::vector<BackupFile> files;
};

struct Manifest {
  std::int64_t created_unix = 0;
  std::vector<BackupEntry> entries;
};

// A new folder below `root` named by the UTC time ("2026-12-15_10-30-00",
// with "-2", "-3"... when taken), made owner-only with its parents.
Result<fs::path> create_backup_folder(const fs::path& root);
// Copies `original` and its existing companions into `folder` (created 0700)
// as `stored`, owner-only and exclusively (an existing name is an error).
Result<BackupFile> copy_with_companions(const fs::path& original, const fs::path& folder, const std::string& stored);
// Replaces `target` with `bytes` atomically: a temporary file beside it,
// flushed, given `mode`, renamed over it.
Result<> replace_file(const fs::path& target, std::string_view bytes, mode_t mode);
// Whether a file's bytes equal its copy's.
bool same_bytes(const fs::path& a, const fs::path& b);

// Written atomically (a temporary file renamed over it) and flushed to disk.
Result<> write_manifest(const fs::path& backup, const Manifest& manifest);
Result<Manifest> read_manifest(const fs::path& backup);

// Puts one file back exactly as it was copied, companions included.
Result<> restore_file(const fs::path& entry_folder, const BackupFile& file);

// The backup folders below `root` that hold a manifest, newest name first.
std::vector<fs::path> list_backups(const fs::path& root);

}  // namespace cw::erase
