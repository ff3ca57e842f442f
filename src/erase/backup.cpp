// Backup folders, copies, manifests and restoring.
#include "erase/backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <system_error>

#include <dirent.h>

#include "base/file_read.h"
#include "base/files.h"
#include "base/json.h"
#include "base/stale_entries.h"
#include "base/text.h"

namespace cw::erase {

namespace {

// Builds messages like "cannot read <path>: <reason>" from errno, so it must be called right after
// the failing call, before anything else can change errno.
std::string errno_text(const std::string& what, const fs::path& path) {
  return what + " " + sanitize_utf8(path.string()) + ": " + std::strerror(errno);
}

// Leaves the owner as created when both parts are unset; a failing fchown is ignored, so the file
// then keeps the creating user.
void give(int fd, FileOwner owner) {
  if (owner.uid != NO_UID || owner.gid != NO_GID) (void)::fchown(fd, owner.uid, owner.gid);
}

// Creates `dir` and any missing parents, parents first by recursion, each new one 0700 and given
// to `owner`; folders that already exist are accepted as they are and never changed.
Result<> make_private_dirs(const fs::path& dir, FileOwner owner) {
  struct stat st{};
  // lstat does not follow links, so a link in the way is reported as not a folder rather than
  // followed.
  if (::lstat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return failure(sanitize_utf8(dir.string()) + " is not a folder");
  }
  if (!dir.parent_path().empty() && dir.parent_path() != dir) {
    auto up = make_private_dirs(dir.parent_path(), owner);
    if (!up.ok) return up;
  }
  if (::mkdir(dir.c_str(), 0700) != 0) {
    // Another process creating the same folder between the lstat and the mkdir is not an error.
    if (errno == EEXIST) return {};
    return failure(errno_text("cannot create", dir));
  }
  if (owner.uid != NO_UID && ::lchown(dir.c_str(), owner.uid, owner.gid) != 0)
    return failure(errno_text("cannot give", dir));
  return {};
}

// Opens a plain file for reading: not a link, a regular file with one name.
Result<int> open_plain(const fs::path& file, struct stat& st) {
  // O_NOFOLLOW makes a link as the last name fail with ELOOP; O_NONBLOCK keeps opening a FIFO or
  // device from blocking before fstat can reject it.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP) return failure(sanitize_utf8(file.string()) + " is a link");
    return failure(errno_text("cannot read", file));
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return failure(sanitize_utf8(file.string()) + " is not a regular file");
  }
  // A file with more than one name is refused like a link.
  if (st.st_nlink > 1) {
    ::close(fd);
    return failure(sanitize_utf8(file.string()) + " has another hard link");
  }
  return fd;
}

// Streams `from` into a new `to` in 64 KiB blocks, then sets owner and `mode` and flushes; `to` is
// created 0600 with O_EXCL, so an existing name fails instead of being overwritten, and a failure
// part way leaves the partial `to` behind (put_back removes it).
Result<> copy_file_exact(const fs::path& from, const fs::path& to, mode_t mode, FileOwner owner) {
  struct stat st{};
  auto opened = open_plain(from, st);
  if (!opened.ok) return failure(opened.error);
  Fd in{opened.value};
  Fd out{::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
  if (out.fd < 0) return failure(errno_text("cannot create", to));
  std::array<char, 1 << 16> buf{};
  for (;;) {
    const ssize_t n = ::read(in.fd, buf.data(), buf.size());
    if (n < 0) {
      // Interrupted reads and writes are retried; a short write continues from where it stopped.
      if (errno == EINTR) continue;
      return failure(errno_text("cannot read", from));
    }
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out.fd, buf.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return failure(errno_text("cannot write", to));
      }
      done += w;
    }
  }
  // Owner and mode are set only after all bytes are in, so the copy stays 0600 while it is
  // written.
  give(out.fd, owner);
  if (::fchmod(out.fd, mode) != 0 || ::fsync(out.fd) != 0) return failure(errno_text("cannot write", to));
  return {};
}

// Two lowercase digits per byte, high half first: the bytes "/a" give "2f61".
std::string hex(std::string_view bytes) {
  static constexpr char D[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += D[c >> 4];
    out += D[c & 15];
  }
  return out;
}

// The reverse of hex: an odd length or any character outside 0-9 and a-f (upper case included)
// gives nothing; "2f61" gives "/a".
std::optional<std::string> unhex(std::string_view text) {
  if (text.size() % 2) return std::nullopt;
  auto val = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int hi = val(text[i]), lo = val(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

// Paths are kept as their bytes (hex), since they need not be UTF-8; the
// readable form beside them is for people only.
Json path_json(const fs::path& p) { return Json{{"bytes_hex", hex(p.string())}, {"text", sanitize_utf8(p.string())}}; }

// Only "bytes_hex" is read; the "text" form is ignored.
std::optional<fs::path> path_from_json(const Json& j) {
  if (!j.is_object() || !j.contains("bytes_hex") || !j["bytes_hex"].is_string()) return std::nullopt;
  auto bytes = unhex(j["bytes_hex"].get<std::string>());
  if (!bytes) return std::nullopt;
  return fs::path(*bytes);
}

// A stored name or folder name must stay inside the backup.
bool plain_name(const std::string& name) {
  // Rejects the empty name, "." and "..", and any "/", so joining it to a folder names a direct
  // child of that folder.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// A name that is already gone counts as removed.
Result<> remove_if_there(const fs::path& p) {
  if (::unlink(p.c_str()) != 0 && errno != ENOENT) return failure(errno_text("cannot remove", p));
  return {};
}

// Copies `from` next to `to` and renames it over `to`.
Result<> put_back(const fs::path& from, const fs::path& to, mode_t mode, FileOwner owner) {
  // The temporary name sits in the same folder as `to`, so the rename stays on one filesystem and
  // replaces `to` in one step; a leftover from an earlier run is removed first because
  // copy_file_exact refuses an existing name.
  fs::path tmp = to;
  tmp += ".clearwarden-restore";
  auto gone = remove_if_there(tmp);
  if (!gone.ok) return gone;
  auto copied = copy_file_exact(from, tmp, mode, owner);
  if (!copied.ok) {
    (void)remove_if_there(tmp);
    return copied;
  }
  if (::rename(tmp.c_str(), to.c_str()) != 0) {
    auto err = errno_text("cannot replace", to);
    (void)remove_if_there(tmp);
    return failure(err);
  }
  return {};
}

}  // namespace

// Walks the path from `profile` to `file` one name at a time, then checks the "-wal", "-journal"
// and "-shm" names beside it; the first problem found is returned.
std::optional<std::string> unsafe_store(const fs::path& profile, const fs::path& file) {
  const fs::path rel = file.lexically_relative(profile);
  fs::path at = profile;
  std::string shown;
  auto problem = [&](const fs::path& p, bool folder) -> std::optional<std::string> {
    struct stat st{};
    // A name that does not exist is no problem, so missing stores and companions pass.
    if (::lstat(p.c_str(), &st) != 0) return std::nullopt;
    if (S_ISLNK(st.st_mode)) return shown + " is a link";
    if (folder) return S_ISDIR(st.st_mode) ? std::nullopt : std::optional<std::string>(shown + " is not a folder");
    if (!S_ISREG(st.st_mode)) return shown + " is not a regular file";
    if (st.st_nlink > 1) return shown + " has another hard link";
    return std::nullopt;
  };
  // `left` counts the names still to check; after the decrement it is zero only for the last one,
  // so every name before it must be a folder and the last a plain file. For "Default/History" that
  // is one folder check, then one file check.
  std::size_t left = std::distance(rel.begin(), rel.end());
  for (const auto& part : rel) {
    at /= part;
    shown = sanitize_utf8(part.string());
    if (auto p = problem(at, --left > 0)) return p;
  }
  for (const char* suffix : {"-wal", "-journal", "-shm"}) {
    fs::path c = file;
    c += suffix;
    shown = sanitize_utf8(c.filename().string());
    if (auto p = problem(c, false)) return p;
  }
  return std::nullopt;
}

// Names come from the UTC time to the second; up to 999 tries add "-2", "-3" and so on, and only
// EEXIST moves on to the next name.
Result<fs::path> create_backup_folder(const fs::path& root, FileOwner owner) {
  auto made = make_private_dirs(root, owner);
  if (!made.ok) return failure(made.error);
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &tm);
  for (int n = 1; n < 1000; ++n) {
    fs::path dir = root / (n == 1 ? std::string(stamp) : std::string(stamp) + "-" + std::to_string(n));
    if (::mkdir(dir.c_str(), 0700) == 0) {
      ::chmod(dir.c_str(), 0700);
      if (owner.uid != NO_UID && ::lchown(dir.c_str(), owner.uid, owner.gid) != 0)
        return failure(errno_text("cannot give", dir));
      return dir;
    }
    if (errno != EEXIST) return failure(errno_text("cannot create", dir));
  }
  return failure("cannot create a backup folder in " + sanitize_utf8(root.string()));
}

// Records the original's permission bits and owner from lstat before copying, so restoring can
// give them back; the copies themselves are always 0600.
Result<BackupFile> copy_with_companions(const fs::path& original, const fs::path& folder, const std::string& stored,
                                        FileOwner owner) {
  auto made = make_private_dirs(folder, owner);
  if (!made.ok) return failure(made.error);
  struct stat st{};
  if (::lstat(original.c_str(), &st) != 0) return failure(errno_text("cannot read", original));
  BackupFile file{original, stored, static_cast<mode_t>(st.st_mode & 0777), st.st_uid, st.st_gid, {}};
  auto main = copy_file_exact(original, folder / stored, 0600, owner);
  if (!main.ok) return failure(main.error);
  // Only "-wal" and "-journal" are looked for; one that lstat cannot find is skipped and left out
  // of `companions`, and "-shm" is never copied.
  for (const char* suffix : COMPANIONS) {
    fs::path companion = original;
    companion += suffix;
    struct stat cst{};
    if (::lstat(companion.c_str(), &cst) != 0) continue;
    auto c = copy_file_exact(companion, folder / (stored + suffix), 0600, owner);
    if (!c.ok) return failure(c.error);
    file.companions.emplace_back(suffix);
  }
  return file;
}

// Same pattern as put_back but from memory: a stale temporary is removed (if that fails, the
// O_EXCL create fails), the bytes are written with retries on EINTR, then owner, mode and fsync,
// then the rename.
Result<> replace_file(const fs::path& target, std::string_view bytes, mode_t mode, FileOwner owner) {
  fs::path tmp = target;
  tmp += ".clearwarden-erase";
  (void)remove_if_there(tmp);
  {
    Fd out{::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
    if (out.fd < 0) return failure(errno_text("cannot create", tmp));
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t w = ::write(out.fd, bytes.data() + done, bytes.size() - done);
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) {
        auto err = errno_text("cannot write", tmp);
        (void)remove_if_there(tmp);
        return failure(err);
      }
      done += static_cast<std::size_t>(w);
    }
    give(out.fd, owner);
    if (::fchmod(out.fd, mode) != 0 || ::fsync(out.fd) != 0) {
      auto err = errno_text("cannot write", tmp);
      (void)remove_if_there(tmp);
      return failure(err);
    }
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    auto err = errno_text("cannot replace", target);
    (void)remove_if_there(tmp);
    return failure(err);
  }
  return {};
}

// Compares block by block: each read of `a` is matched by reads of `b` up to the same length; `b`
// ending early, any read error or a differing block gives false.
bool same_bytes(const fs::path& a, const fs::path& b) {
  Fd fa{::open(a.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)}, fb{::open(b.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
  if (fa.fd < 0 || fb.fd < 0) return false;
  std::array<char, 1 << 16> ba{}, bb{};
  for (;;) {
    const ssize_t na = ::read(fa.fd, ba.data(), ba.size());
    ssize_t nb = 0;
    while (nb < na) {  // read b up to the same length
      const ssize_t r = ::read(fb.fd, bb.data() + nb, static_cast<std::size_t>(na - nb));
      if (r <= 0) return false;
      nb += r;
    }
    if (na < 0) return false;
    // `a` is at its end, so the files are equal only if `b` is too; with `a` 10 bytes and `b` 12,
    // the 10 bytes match, then this read of `b` finds one more byte and gives false.
    if (na == 0) {
      char extra;
      return ::read(fb.fd, &extra, 1) == 0;
    }
    if (std::memcmp(ba.data(), bb.data(), static_cast<std::size_t>(na)) != 0) return false;
  }
}

// Mode, uid and gid are written as unsigned numbers and "kind" as the catalog index; "browser" is
// for people, since read_manifest ignores it. Each file's state is written so that unfinished can
// later find an interrupted erase.
Result<> write_manifest(const fs::path& backup, const Manifest& manifest, FileOwner owner) {
  Json entries = Json::array();
  for (const auto& e : manifest.entries) {
    Json files = Json::array();
    for (const auto& f : e.files)
      files.push_back(Json{{"original", path_json(f.original)},
                           {"stored", f.stored},
                           {"mode", static_cast<unsigned>(f.mode)},
                           {"uid", static_cast<unsigned>(f.uid)},
                           {"gid", static_cast<unsigned>(f.gid)},
                           {"companions", f.companions},
                           {"state", f.state}});
    entries.push_back(Json{{"browser", std::string(browsers::display_name(e.kind))},
                           {"kind", static_cast<int>(e.kind)},
                           {"profile", path_json(e.profile)},
                           {"folder", e.folder},
                           {"files", std::move(files)}});
  }
  const std::string text =
      dump_json_pretty(Json{{"created_unix", manifest.created_unix}, {"pid", manifest.pid}, {"entries", std::move(entries)}});
  return replace_file(backup / MANIFEST_NAME, text, 0600, owner);
}

Result<Manifest> read_manifest(const fs::path& backup) {
  const fs::path file = backup / MANIFEST_NAME;
  // A link is not followed.
  auto text = read_whole_file(file, ReadLimits{Links::Refuse});
  if (!text.ok) return failure(text.error);
  // Parsing without exceptions turns malformed text into a discarded value, which is not an
  // object, so it fails with `bad`.
  const Json j = Json::parse(text.value, nullptr, false);
  const std::string bad = "not a backup manifest: " + sanitize_utf8(file.string());
  if (!j.is_object() || !j.contains("entries") || !j["entries"].is_array()) return failure(bad);
  Manifest m;
  // created_unix and pid are optional and stay 0 when absent or not integers.
  if (j.contains("created_unix") && j["created_unix"].is_number_integer()) m.created_unix = j["created_unix"].get<std::int64_t>();
  if (j.contains("pid") && j["pid"].is_number_integer()) m.pid = j["pid"].get<std::int64_t>();
  for (const auto& e : j["entries"]) {
    if (!e.is_object() || !e.contains("kind") || !e["kind"].is_number_integer() || !e.contains("folder") ||
        !e["folder"].is_string() || !e.contains("files") || !e["files"].is_array())
      return failure(bad);
    const int kind = e["kind"].get<int>();
    auto profile = path_from_json(e.value("profile", Json()));
    std::string folder = e["folder"].get<std::string>();
    // The kind must be an index into the catalog, the profile a valid hex path and the folder a
    // plain name, so no entry can name a folder outside the backup.
    if (kind < 0 || kind >= static_cast<int>(browsers::catalog().size()) || !profile || !plain_name(folder))
      return failure(bad);
    BackupEntry entry{static_cast<browsers::BrowserKind>(kind), *profile, folder, {}};
    for (const auto& f : e["files"]) {
      if (!f.is_object() || !f.contains("stored") || !f["stored"].is_string() || !f.contains("mode") ||
          !f["mode"].is_number_unsigned())
        return failure(bad);
      // A missing or malformed "original" fails the whole manifest.
      auto original = path_from_json(f.value("original", Json()));
      std::string stored = f["stored"].get<std::string>();
      if (!original || !plain_name(stored)) return failure(bad);
      // Only permission bits: a manifest can never make a set-id file.
      BackupFile file{*original, stored, static_cast<mode_t>(f["mode"].get<unsigned>() & 0777), NO_UID, NO_GID, {}};
      // A missing uid or gid stays NO_UID or NO_GID, and restoring then leaves that part of the
      // owner as created.
      if (f.contains("uid") && f["uid"].is_number_unsigned()) file.uid = static_cast<uid_t>(f["uid"].get<unsigned>());
      if (f.contains("gid") && f["gid"].is_number_unsigned()) file.gid = static_cast<gid_t>(f["gid"].get<unsigned>());
      // Each listed companion must be exactly one of COMPANIONS; a non-string becomes "" and fails
      // the check.
      for (const auto& c : f.value("companions", Json::array())) {
        const std::string s = c.is_string() ? c.get<std::string>() : "";
        if (std::find_if(std::begin(COMPANIONS), std::end(COMPANIONS), [&](const char* k) { return s == k; }) ==
            std::end(COMPANIONS))
          return failure(bad);
        file.companions.push_back(s);
      }
      // A manifest written before states were kept describes a finished erase.
      file.state = f.contains("state") && f["state"].is_string() ? f["state"].get<std::string>() : std::string(STATE_DONE);
      entry.files.push_back(std::move(file));
    }
    m.entries.push_back(std::move(entry));
  }
  return m;
}

// Puts the main copy back first, then makes each companion match the backup: copied ones are put
// back and ones that did not exist are removed, so a log written after the backup is not left
// beside the restored file. Stops at the first failure.
Result<> restore_file(const fs::path& entry_folder, const BackupFile& file) {
  const FileOwner owner{file.uid, file.gid};
  const mode_t mode = file.mode & 0777;
  auto main = put_back(entry_folder / file.stored, file.original, mode, owner);
  if (!main.ok) return main;
  for (const char* suffix : COMPANIONS) {
    fs::path target = file.original;
    target += suffix;
    const bool had = std::find(file.companions.begin(), file.companions.end(), suffix) != file.companions.end();
    auto r = had ? put_back(entry_folder / (file.stored + suffix), target, mode, owner) : remove_if_there(target);
    if (!r.ok) return r;
  }
  // The WAL index describes the log that was there; SQLite rebuilds it.
  fs::path shm = file.original;
  shm += "-shm";
  return remove_if_there(shm);
}

// Only the current user's folders count unless running as root; a folder is listed when a manifest
// name exists in it.
std::vector<fs::path> list_backups(const fs::path& root) {
  std::vector<fs::path> out;
  const uid_t me = ::geteuid();
  for (auto& entry : list_folder(root)) {
    struct stat st{};
    if (::lstat(entry.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;  // a link is not one of these backups
    if (me != 0 && st.st_uid != me) continue;
    if (path_exists(entry / MANIFEST_NAME)) out.push_back(std::move(entry));
  }
  // Descending by name, so with time stamps the newest comes first, and "X-2" sorts before "X" as
  // the later of two made in the same second.
  std::sort(out.begin(), out.end(), [](const fs::path& a, const fs::path& b) { return a.filename() > b.filename(); });
  return out;
}

bool unfinished(const Manifest& manifest) {
  // An erase still alive elsewhere owns its backup, so nothing is unfinished; the current
  // process's own pid does not count as another running erase.
  const bool running = manifest.pid > 0 && manifest.pid != ::getpid() && process_exists(static_cast<pid_t>(manifest.pid));
  if (running) return false;
  for (const auto& e : manifest.entries)
    for (const auto& f : e.files)
      if (f.state == STATE_STARTED || f.state == STATE_COMMITTING) return true;
  return false;
}

namespace {

// Root may remove anyone's folders; others only their own.
bool mine(const struct stat& st) { return ::geteuid() == 0 || st.st_uid == ::geteuid(); }

// Zeros over a plain file's bytes, flushed, then the name unlinked; a link
// is unlinked itself.
Result<> overwrite_and_unlink_at(int dir_fd, const char* name) {
  struct stat st{};
  if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return failure(std::string("cannot read ") + name);
  // Only a regular file with a single name is overwritten, since zeroing a file with another name
  // would change the bytes seen under that name too; links, other types and hard-linked files are
  // just unlinked.
  if (S_ISREG(st.st_mode) && st.st_nlink == 1) {
    Fd fd{::openat(dir_fd, name, O_WRONLY | O_NOFOLLOW | O_CLOEXEC)};
    if (fd.fd >= 0) {
      static const std::array<char, 1 << 16> zeros{};
      for (off_t done = 0; done < st.st_size;) {
        const auto n = static_cast<std::size_t>(std::min<off_t>(st.st_size - done, zeros.size()));
        const ssize_t w = ::write(fd.fd, zeros.data(), n);
        if (w < 0 && errno == EINTR) continue;
        // A failed or zero write stops the overwrite without an error; the name is still unlinked
        // below.
        if (w <= 0) break;
        done += w;
      }
      (void)::fsync(fd.fd);
    }
  }
  if (::unlinkat(dir_fd, name, 0) != 0) return failure(std::string("cannot remove ") + name + ": " + std::strerror(errno));
  return {};
}

// The folder `name` of `parent_fd` and what is in it, `depth` levels of folders deep.
Result<> remove_tree_at(int parent_fd, const char* name, int depth) {
  // O_NOFOLLOW with O_DIRECTORY refuses a link or a non-folder as `name`.
  Fd dir{::openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
  if (dir.fd < 0) return failure(std::string(name) + " is not a folder");
  struct stat st{};
  if (::fstat(dir.fd, &st) != 0 || !mine(st)) return failure(std::string(name) + " belongs to another user");
  std::vector<std::pair<std::string, bool>> children;  // name, is a real folder
  {
    // fdopendir takes over the descriptor and closedir closes it, so a duplicate is listed while
    // `dir.fd` stays open for the fstatat, openat and unlinkat calls.
    const int listing_fd = ::dup(dir.fd);
    DIR* d = listing_fd >= 0 ? ::fdopendir(listing_fd) : nullptr;
    if (!d) {
      if (listing_fd >= 0) ::close(listing_fd);
      return failure(std::string("cannot list ") + name);
    }
    // All names are collected before anything is removed, so deleting does not disturb the
    // directory stream. A child that fstatat cannot read is skipped, and the final rmdir then
    // fails if it is still there.
    while (const dirent* e = ::readdir(d)) {
      const std::string child = e->d_name;
      if (child == "." || child == "..") continue;
      struct stat cst{};
      if (::fstatat(dir.fd, child.c_str(), &cst, AT_SYMLINK_NOFOLLOW) != 0) continue;
      // With AT_SYMLINK_NOFOLLOW a link to a folder is not a folder here, so it is unlinked, not
      // descended into.
      children.emplace_back(child, S_ISDIR(cst.st_mode));
    }
    ::closedir(d);
  }
  for (const auto& [child, folder] : children) {
    // `depth` is how many levels of folders may still follow: a folder found at depth 0 fails the
    // removal, and what was removed before it stays removed.
    if (folder && depth == 0) return failure(std::string(name) + " holds more folders than a backup does");
    auto gone = folder ? remove_tree_at(dir.fd, child.c_str(), depth - 1) : overwrite_and_unlink_at(dir.fd, child.c_str());
    if (!gone.ok) return gone;
  }
  if (::unlinkat(parent_fd, name, AT_REMOVEDIR) != 0)
    return failure(std::string("cannot remove ") + name + ": " + std::strerror(errno));
  return {};
}

}  // namespace

// Depth 1 allows the backup folder's entry folders, each of plain files only.
Result<> remove_backup_at(int root_fd, const std::string& name) {
  if (!plain_name(name)) return failure("not a backup name: " + sanitize_utf8(name));
  return remove_tree_at(root_fd, name.c_str(), 1);
}

void sweep_unfinished_backups(const fs::path& root) {
  // All removals go through descriptors opened relative to this one without following links.
  Fd root_fd{::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
  if (root_fd.fd < 0) return;
  for (const auto& folder : list_folder(root)) {
    struct stat st{};
    // Only folders owned by the effective user are considered, even when running as root.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
    const std::string name = folder.filename().string();
    struct stat mst{};
    const bool has_manifest = ::lstat((folder / MANIFEST_NAME).c_str(), &mst) == 0;
    auto m = has_manifest ? read_manifest(folder) : Result<Manifest>(failure("none"));
    // A manifest that exists but cannot be read keeps the folder.
    if (has_manifest && !m.ok) continue;  // not one this program can read: left alone
    // A manifest whose pid is this process or a live process belongs to an erase still running.
    if (m.ok && m.value.pid > 0 && (m.value.pid == ::getpid() || process_exists(static_cast<pid_t>(m.value.pid))))
      continue;  // an erase that runs
    // Reached with no manifest or an empty entry list; the name check below limits removal to
    // folders named the way create_backup_folder names them.
    if (!m.ok || m.value.entries.empty()) {
      // Only a folder named as this program names backups ("2026-12-15_10-30-00").
      const bool stamp = name.size() >= 19 && std::isdigit(static_cast<unsigned char>(name[0])) && name[4] == '-' &&
                         name[10] == '_' && name.find_first_not_of("0123456789-_") == std::string::npos;
      if (stamp) (void)remove_backup_at(root_fd.fd, name);
      continue;
    }
    Fd dir{::openat(root_fd.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (dir.fd < 0) continue;
    // Subfolders that no manifest entry names are removed at depth 0, so they may hold only plain
    // files; removal errors are ignored here.
    for (const auto& sub : list_folder(folder)) {
      const std::string sub_name = sub.filename().string();
      struct stat sst{};
      if (::lstat(sub.c_str(), &sst) != 0 || !S_ISDIR(sst.st_mode)) continue;
      const bool listed = std::any_of(m.value.entries.begin(), m.value.entries.end(),
                                      [&](const BackupEntry& e) { return e.folder == sub_name; });
      if (!listed) (void)remove_tree_at(dir.fd, sub_name.c_str(), 0);
    }
  }
}

}  // namespace cw::erase
