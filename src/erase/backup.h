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
#include <unistd.h>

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
inline constexpr std::string_view STATE_STARTED = "started";
inline constexpr std::string_view STATE_COMMITTING = "committing";
inline constexpr std::string_view STATE_DONE = "done";
inline constexpr std::string_view STATE_ROLLED_BACK = "rolled_back";

// An open file descriptor, closed when it goes.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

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
  // Where the erase of this file got: STARTED (copied; the original is
  // unchanged or changed inside a transaction that was never committed),
  // COMMITTING (the commit may or may not have happened), DONE (committed),
  // ROLLED_BACK (put back as it was).
  std::string state = std::string(STATE_STARTED);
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
  // The erase process that writes it; while it runs, the backup is its own.
  std::int64_t pid = 0;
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

// Whether an erase stopped before it finished with this file (a file still
// STARTED or COMMITTING in the manifest of an erase that no longer runs).
bool unfinished(const Manifest& manifest);

// Removes a backup folder `name` of `root_fd` and everything in it (two
// levels: entry folders of plain files), each file overwritten with zeros
// and flushed before it is unlinked. Links are removed, never followed;
// only this user's folders (any, run as root). Fails, leaving what it could
// not remove, on anything else.
Result<> remove_backup_at(int root_fd, const std::string& name);

// What ended erases left below `root`: a backup folder without a manifest
// or whose manifest lists nothing (a kill while the first copy was made),
// and entry folders its manifest does not list (a kill while a later
// profile was copied), once the erase that made them has ended.
void sweep_unfinished_backups(const fs::path& root);

}  // namespace cw::erase
