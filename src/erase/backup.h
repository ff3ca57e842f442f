// Erase backups: a new owner-only folder (0700, files 0600) under the user's
// data folder per erase, owned by the profile's owner, holding a byte-exact
// copy of every file the erase changes (with the "-wal" and "-journal"
// companions that existed), each file's owner and mode, and a manifest that
// says where each copy belongs. Restoring puts every file back
// byte-identical with its owner and permission bits, removes companions that
// did not exist at backup time and the stale WAL index. Never reads or
// writes through a link: a store, a companion or a stored copy that is a
// link, has another hard link or is not a regular file is refused.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "browsers/catalog.h"

namespace cw::erase {

namespace fs = std::filesystem;

// The journal companions SQLite may keep beside a database.
inline constexpr const char* COMPANIONS[] = {"-wal", "-journal"};
inline constexpr std::string_view MANIFEST_NAME = "manifest.json";

inline constexpr uid_t NO_UID = static_cast<uid_t>(-1);
inline constexpr gid_t NO_GID = static_cast<gid_t>(-1);

// Who a created file or folder belongs to; NO_UID/NO_GID leave that part as created.
struct FileOwner {
  uid_t uid = NO_UID;
  gid_t gid = NO_GID;
};

struct BackupFile {
  fs::path original;
  // The copy's name inside its entry's folder; a companion's copy adds its suffix.
  std::string stored;
  // The original's permission bits and owner; companions get the same.
  mode_t mode = 0600;
  uid_t uid = NO_UID;  // NO_UID: a manifest that did not record it
  gid_t gid = NO_GID;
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

// Why a store must not be written, or nothing when it may: the file below
// `profile`, the folders between them and its companions ("-wal",
// "-journal", "-shm") must be real folders and plain files ("History is a
// link", "History has another hard link", "History is not a regular file").
// A store that does not exist passes when its folders do.
std::optional<std::string> unsafe_store(const fs::path& profile, const fs::path& file);

// A new folder below `root` named by the UTC time ("2026-12-15_10-30-00",
// with "-2", "-3"... when taken), made owner-only with its parents and
// given to `owner`.
Result<fs::path> create_backup_folder(const fs::path& root, FileOwner owner = {});
// Copies `original` and its existing companions into `folder` (created 0700)
// as `stored`, owner-only, given to `owner`, and exclusively (an existing
// name is an error). The original and its companions must be plain files.
Result<BackupFile> copy_with_companions(const fs::path& original, const fs::path& folder, const std::string& stored,
                                        FileOwner owner = {});
// A whole file's bytes; a link is not followed.
Result<std::string> read_whole_file(const fs::path& file);
// Replaces `target` with `bytes` atomically: a temporary file beside it,
// flushed, given `mode` and `owner`, renamed over it.
Result<> replace_file(const fs::path& target, std::string_view bytes, mode_t mode, FileOwner owner = {});
// Whether a file's bytes equal its copy's.
bool same_bytes(const fs::path& a, const fs::path& b);

// Written atomically (a temporary file renamed over it), flushed to disk and
// given to `owner`.
Result<> write_manifest(const fs::path& backup, const Manifest& manifest, FileOwner owner = {});
Result<Manifest> read_manifest(const fs::path& backup);

// Puts one file back exactly as it was copied, companions included, with the
// file's permission bits (never set-id bits) and owner. The copies are
// opened without following links and must be plain files.
Result<> restore_file(const fs::path& entry_folder, const BackupFile& file);

// The backup folders below `root` that hold a manifest, newest name first;
// links and other users' folders are left out.
std::vector<fs::path> list_backups(const fs::path& root);

}  // namespace cw::erase
