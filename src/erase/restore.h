// Listing erase backups, putting one back (every file exactly as it was
// before the erase, companions, owner and permission bits included) and
// deleting one. Nothing a backup holds is trusted: it is checked whole
// before the first file is replaced. A browser that runs (its profile lock,
// or a database it holds) is refused and its files are left alone.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "browsers/catalog.h"

namespace cw::erase {

struct BackupSummary {
  std::filesystem::path folder;
  std::int64_t created_unix = 0;
  // Display names of the browsers it holds files of, one per profile.
  std::vector<std::string> browsers;
  // The bytes of its files (the erased data among them).
  std::uint64_t size_bytes = 0;
  // An erase that was stopped before it finished: some of its stores may be
  // erased and others not.
  bool unfinished = false;
};

// The backups in the user's data folder, newest first; unreadable ones and
// those of an erase that still runs are left out.
std::vector<BackupSummary> list_erase_backups();

// Removes one backup for good: a real folder of this user holding a backup
// manifest, each file overwritten with zeros before it is unlinked (which
// does not reach copies a copy-on-write file system or a flash drive's
// controller may keep). Nothing else is removed.
Result<> delete_backup(const std::filesystem::path& backup);

// A backup named by its folder's path, or by its name in the backups folder.
Result<std::filesystem::path> find_backup(std::string_view path_or_name);

struct RestoredProfile {
  browsers::BrowserKind kind;
  std::string browser;
  std::filesystem::path profile;
  bool restored = false;
  // "close Firefox first", or what failed.
  std::string message;
};

// Puts the backup's files back, per profile, once the whole backup passed
// its checks: the folder is a real folder of this user (as root: of the
// profiles' owner), mode 0700; the manifest, entry folders and copies are
// no links, plain files of that user; every profile is a current profile of
// its browser, owned by that user; every original is one of that browser's
// store names inside it that may be written (no link on the way, no other
// hard link); the owner it names is the profile's. Fails, having changed
// nothing, with the check that failed, or when the backup cannot be read.
Result<std::vector<RestoredProfile>> restore_backup(const std::filesystem::path& backup);

// The answers of listing and restoring: [{"name", "path", "created_unix",
// "size_bytes", "unfinished", "browsers"}] and {"backup", "profiles":
// [{"browser", "profile", "restored", "message"}]}. Paths that are not UTF-8
// are repaired.
Json to_json(const std::vector<BackupSummary>& backups);
Json to_json(const std::filesystem::path& backup, const std::vector<RestoredProfile>& restored);

}  // namespace cw::erase
