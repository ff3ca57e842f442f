// Restoring erase backups.
#include "erase/restore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "base/files.h"
#include "base/platform.h"
#include "base/snapshot.h"
#include "base/text.h"
#include "erase/backup.h"
#include "erase/locks.h"
#include "erase/stores.h"
#include "erase/targets.h"

namespace cw::erase {

namespace fs = std::filesystem;

namespace {

// Whether some process holds the database (a failed exclusive lock).
bool database_held(const fs::path& file) {
  // A missing original is not held by anyone.
  if (!path_exists(file)) return false;
  // This comes before the transaction test because, in WAL mode, the exclusive transaction can
  // succeed while another connection still has the database open.
  if (database_open_elsewhere(file)) return true;
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  // The handle is wrapped before rc is checked, because sqlite3_open_v2 can return a handle even
  // when the open fails.
  SqliteDb db(raw);
  if (rc != SQLITE_OK) return false;  // not a database now: nothing holds it as one
  // A zero busy timeout makes a lock conflict return SQLITE_BUSY at once instead of waiting for
  // the other process.
  sqlite3_busy_timeout(raw, 0);
  const int begun = sqlite3_exec(raw, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
  // Getting the exclusive lock means nobody holds the file; the transaction is rolled back at
  // once, so nothing changes.
  if (begun == SQLITE_OK) {
    sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  // Any other error, such as a file that is no longer a database, is not read as held.
  return begun == SQLITE_BUSY || begun == SQLITE_LOCKED;
}

std::string shown(const fs::path& p) { return sanitize_utf8(p.string()); }

std::string octal(mode_t mode) {
  char buf[16];
  // Only the permission and special bits, as four octal digits: a folder whose st_mode is 040755
  // prints as 0755.
  std::snprintf(buf, sizeof buf, "%04o", static_cast<unsigned>(mode & 07777));
  return buf;
}

// A file or folder of the backup: itself (never a link), of the expected
// type, owned by `owner`.
Result<> check_own(const fs::path& p, uid_t owner, bool folder) {
  struct stat st{};
  // lstat, not stat, so that a symbolic link is reported as a link rather than followed.
  if (::lstat(p.c_str(), &st) != 0) return failure(shown(p) + " is missing");
  if (S_ISLNK(st.st_mode)) return failure(shown(p) + " is a link");
  if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
    return failure(shown(p) + (folder ? " is not a folder" : " is not a regular file"));
  // A copy with a second hard link could be changed through a name outside the backup, so only
  // single-link files pass.
  if (!folder && st.st_nlink > 1) return failure(shown(p) + " has another hard link");
  if (st.st_uid != owner) return failure(shown(p) + " belongs to another user");
  return {};
}

// The backup folder: a real folder, private (0700), of this user (or, run as
// root, of the user whose profiles it holds); its owner.
Result<uid_t> check_backup_folder(const fs::path& backup) {
  struct stat st{};
  if (::lstat(backup.c_str(), &st) != 0) return failure("cannot read " + shown(backup));
  if (S_ISLNK(st.st_mode)) return failure("the backup " + shown(backup) + " is a link");
  if (!S_ISDIR(st.st_mode)) return failure("the backup " + shown(backup) + " is not a folder");
  // Root may use a backup of any user; the folder's owner then becomes the user that every file
  // and profile below must match.
  const uid_t me = ::geteuid();
  if (me != 0 && st.st_uid != me) return failure("the backup " + shown(backup) + " belongs to another user");
  // All twelve mode bits must equal 0700 exactly: 0750, 0600 and 01700 all fail.
  if ((st.st_mode & 07777) != 0700)
    return failure("the backup " + shown(backup) + " is not private (mode " + octal(st.st_mode) + ", not 0700)");
  // The manifest is held to the folder's owner, not the caller, so a root run checks it against
  // the same user.
  auto manifest = check_own(backup / MANIFEST_NAME, st.st_uid, false);
  if (!manifest.ok) return failure(manifest.error);
  return st.st_uid;
}

// An exact comparison of the relative path with each file name listed for the engine's stores; no
// pattern matching is done.
bool is_store_name(browsers::Engine engine, const fs::path& rel) {
  for (const auto& spec : stores_for(engine))
    for (auto name : spec.files)
      if (rel == fs::path(std::string(name))) return true;
  return false;
}

// One entry: its folder and copies belong to the backup's owner; its
// profile is a current profile of its browser owned by that user; every
// original is one of the browser's store names in that profile and may be
// written. Fills in the owner an older manifest did not record.
Result<> check_entry(const fs::path& backup, uid_t owner, BackupEntry& e) {
  auto folder = check_own(backup / e.folder, owner, true);
  if (!folder.ok) return folder;
  const std::string browser(browsers::display_name(e.kind));
  // The profile must already be absolute and in normal form, so "/home/u/p/../p" fails before it
  // is compared with the normalized profiles of the installed browsers.
  bool current = e.profile.is_absolute() && e.profile == e.profile.lexically_normal();
  if (current) {
    current = false;
    // The loop has no early exit; the flag stays true once any installed profile matches.
    for (const auto& t : installed_targets({e.kind})) current = current || t.profile.lexically_normal() == e.profile;
  }
  if (!current) return failure(shown(e.profile) + " is not a current " + browser + " profile");
  struct stat pst{};
  if (::stat(e.profile.c_str(), &pst) != 0 || !S_ISDIR(pst.st_mode))
    return failure(shown(e.profile) + " is not a folder");
  if (pst.st_uid != owner) return failure(shown(e.profile) + " belongs to another user than the backup");
  const auto engine = browsers::info(e.kind).engine;
  std::vector<fs::path> seen;
  for (auto& f : e.files) {
    // For profile "/p" and original "/p/History", rel is "History" and rebuilding gives the
    // original back; an original outside the profile yields a "../" path, which no store name
    // matches.
    const fs::path rel = f.original.lexically_relative(e.profile);
    if (rel.empty() || f.original != e.profile / rel || !is_store_name(engine, rel))
      return failure(shown(f.original) + " is not a " + browser + " store of " + shown(e.profile));
    // The same original listed twice would be restored twice.
    if (std::find(seen.begin(), seen.end(), f.original) != seen.end())
      return failure(shown(f.original) + " is listed twice");
    seen.push_back(f.original);
    // unsafe_store's message, when it returns one, becomes the failure.
    if (auto bad = unsafe_store(e.profile, f.original)) return failure(*bad);
    auto copy = check_own(backup / e.folder / f.stored, owner, false);
    if (!copy.ok) return copy;
    // A companion's copy is named by the copy's name plus its suffix: stored "3" with suffix
    // "-wal" is checked as "3-wal".
    for (const auto& suffix : f.companions) {
      auto c = check_own(backup / e.folder / (f.stored + suffix), owner, false);
      if (!c.ok) return c;
    }
    // Because e is a reference, the owner and group filled in here stay in the manifest that
    // restore_backup goes on to use.
    if (f.uid == NO_UID) f.uid = owner;
    if (f.uid != owner) return failure("the manifest gives " + shown(f.original) + " to another user");
    struct stat cur{};
    const bool exists = ::lstat(f.original.c_str(), &cur) == 0;
    if (f.gid == NO_GID) f.gid = pst.st_gid;
    // The group may be the profile folder's group or, for an original that exists, its current
    // group; any other group fails.
    if (f.gid != pst.st_gid && !(exists && f.gid == cur.st_gid))
      return failure("the manifest gives " + shown(f.original) + " to another group");
  }
  return {};
}

}  // namespace

std::vector<BackupSummary> list_erase_backups() {
  std::vector<BackupSummary> out;
  // Without a backups folder location, the list is empty rather than a failure.
  auto root = platform::location(platform::Loc::BackupsDir);
  if (!root) return out;
  for (auto& folder : list_backups(*root)) {
    auto m = read_manifest(folder);
    // Backups whose manifest cannot be read, or whose manifest lists no entries, are left out.
    if (!m.ok || m.value.entries.empty()) continue;
    BackupSummary s{folder, m.value.created_unix, {}, 0, unfinished(m.value)};
    for (const auto& e : m.value.entries) s.browsers.emplace_back(browsers::display_name(e.kind));
    std::error_code ec;
    // Links are not counted, and the first error ends the walk, keeping the total reached so far.
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      if (it->is_regular_file(ec) && !it->is_symlink(ec)) s.size_bytes += it->file_size(ec);
    out.push_back(std::move(s));
  }
  return out;
}

Result<fs::path> find_backup(std::string_view path_or_name) {
  const fs::path given{std::string(path_or_name)};
  // A bare name is first looked for in the backups folder: "b1" gives <backups>/b1 when that holds
  // a manifest; otherwise it is tried as a path from the working folder.
  if (path_or_name.find('/') == std::string_view::npos && path_or_name != "." && path_or_name != "..") {
    if (auto root = platform::location(platform::Loc::BackupsDir); root && path_exists(*root / given / MANIFEST_NAME))
      return *root / given;
  }
  if (path_exists(given / MANIFEST_NAME)) return given;
  return failure("no backup called " + terminal_safe(path_or_name));
}

Result<> delete_backup(const fs::path& given) {
  const fs::path normal = given.lexically_normal();
  // A trailing slash leaves an empty filename: "/x/b1/" stays "/x/b1/" after normalizing, and its
  // parent_path "/x/b1" is the folder that is meant.
  const fs::path backup = normal.filename().empty() ? normal.parent_path() : normal;
  struct stat st{};
  if (::lstat(backup.c_str(), &st) != 0) return failure("cannot read " + shown(backup));
  if (S_ISLNK(st.st_mode)) return failure("the backup " + shown(backup) + " is a link");
  if (!S_ISDIR(st.st_mode)) return failure("the backup " + shown(backup) + " is not a folder");
  // Root may delete any user's backup; anyone else only their own.
  if (::geteuid() != 0 && st.st_uid != ::geteuid()) return failure("the backup " + shown(backup) + " belongs to another user");
  // A readable manifest is what shows the folder to be a backup before anything is removed.
  auto m = read_manifest(backup);
  if (!m.ok) return failure(m.error);
  // A bare name has no parent path, so the working folder is opened instead.
  const fs::path parent = backup.parent_path().empty() ? fs::path(".") : backup.parent_path();
  Fd root{::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (root.fd < 0) return failure("cannot open " + shown(parent));
  // remove_backup_at is given the parent's descriptor and the folder's bare name, not the full
  // path.
  return remove_backup_at(root.fd, backup.filename().string());
}

Result<std::vector<RestoredProfile>> restore_backup(const fs::path& backup) {
  // Every check passes before the first file is replaced.
  const std::string none = "nothing was restored: ";
  // Checks run in order (folder and owner, manifest, then every entry), and the first failure
  // returns prefixed with "nothing was restored: ".
  auto owner = check_backup_folder(backup);
  if (!owner.ok) return failure(none + owner.error);
  auto manifest = read_manifest(backup);
  if (!manifest.ok) return failure(none + manifest.error);
  // Entries are taken by reference so that the owners check_entry fills in are used by the restore
  // loop below.
  for (auto& e : manifest.value.entries) {
    auto checked = check_entry(backup, owner.value, e);
    if (!checked.ok) return failure(none + checked.error);
  }
  std::vector<RestoredProfile> out;
  for (const auto& e : manifest.value.entries) {
    RestoredProfile r{e.kind, std::string(browsers::display_name(e.kind)), e.profile, false, {}};
    // Running is judged per profile, by its lock or by any database of the entry that is held;
    // such a profile is reported with a message and the other profiles go on.
    bool running = held_profile_lock(browsers::info(e.kind).engine, e.profile).has_value();
    for (const auto& f : e.files) running = running || database_held(f.original);
    if (running) {
      r.message = "close " + r.browser + " first";
      out.push_back(std::move(r));
      continue;
    }
    r.restored = true;
    // Every file is tried even after one fails; restored ends false if any failed, and the errors
    // are joined with "; ".
    for (const auto& f : e.files) {
      auto put = restore_file(backup / e.folder, f);
      if (!put.ok) {
        r.restored = false;
        r.message += (r.message.empty() ? "" : "; ") + put.error;
      }
    }
    out.push_back(std::move(r));
  }
  // Success means every check passed; each profile's result says whether it was restored.
  return out;
}

}  // namespace cw::erase
