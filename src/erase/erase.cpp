// One erase: per profile, lock checks, backup, one transaction per database,
// integrity check, commit or roll back.
#include "erase/erase.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <system_error>

#include "base/file_read.h"
#include "base/files.h"
#include "base/platform.h"
#include "base/signal_cleanup.h"
#include "base/snapshot.h"
#include "base/stale_entries.h"
#include "base/text.h"
#include "erase/backup.h"
#include "erase/locks.h"
#include "erase/stores.h"
#include "erase/targets.h"

namespace cw::erase {

namespace {

// The dry run's temporary folders are named from this prefix, and dry_run_owner parses it back, so
// the sweep in run can tell which process owns a leftover folder.
constexpr std::string_view DRY_RUN_PREFIX = "cw-erase-";

// Guards both hooks, so a test can set them while an erase reads them; both start empty.
std::mutex g_hook_mutex;
CommitHook g_commit_hook, g_copy_hook;

// With no hook set, this returns an ok Result and the commit goes ahead unchanged.
Result<> commit_hook(const fs::path& db) {
  std::lock_guard lock(g_hook_mutex);
  return g_commit_hook ? g_commit_hook(db) : Result<>{};
}

Result<> copy_hook(const fs::path& store) {
  std::lock_guard lock(g_hook_mutex);
  return g_copy_hook ? g_copy_hook(store) : Result<>{};
}

// The file itself (a link put in its place is another file).
struct FileStamp {
  // -1 means lstat failed; two missing files give equal default stamps.
  off_t size = -1;
  std::int64_t mtime_ns = 0;
  ino_t inode = 0;
  dev_t device = 0;
  bool operator==(const FileStamp&) const = default;
};

// lstat reads the entry itself, not what a link points to, so swapping in a link changes the inode
// and device. mtime is in nanoseconds: tv_sec 2 and tv_nsec 5 give 2000000005.
FileStamp stamp_of(const fs::path& p) {
  struct stat st{};
  if (::lstat(p.c_str(), &st) != 0) return {};
  return {st.st_size, static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, st.st_ino,
          st.st_dev};
}

// One store of a profile that the selection touches.
struct Work {
  const StoreSpec* spec;
  fs::path file;
  std::string stored;  // its copy's name in the backup
  // Null from works_for; it holds an open connection only between opening the database and the
  // commit or rollback.
  SqliteDb db;
  // Taken just before the backup copy and compared again after the lock, or before a rewrite, so
  // any change made after the copy is caught.
  FileStamp before;
  BackupFile backup;
  std::string new_bytes;  // stores that are not databases: what replaces them
  Deleted deleted{};      // this store's rows, counted once
};

// A category absent in `from` leaves `into` untouched; into absent and from 3 gives 3, into 2 and
// from 3 gives 5.
void add_counts(Deleted& into, const Deleted& from) {
  for (std::size_t i = 0; i < CATEGORY_COUNT; ++i)
    if (from[i]) into[i] = into[i].value_or(0) + *from[i];
}

// The stores to erase; one that must not be written through is named in
// `skipped` ("History is a link") and left alone.
std::vector<Work> works_for(browsers::Engine engine, const fs::path& profile, const Selection& sel,
                            std::vector<std::string>& skipped) {
  std::vector<Work> out;
  for (const auto& spec : stores_for(engine)) {
    // A spec is used if any one of its categories is chosen.
    bool wanted = false;
    for (auto c : spec.categories) wanted = wanted || chosen(sel, c);
    if (!wanted) continue;
    auto add = [&](const std::string& rel) {
      const fs::path file = profile / rel;
      if (auto bad = unsafe_store(profile, file)) {
        skipped.push_back(std::move(*bad));
        return;
      }
      // The backup folder is flat, so "a/b" is stored as "a_b".
      std::string stored(rel);
      for (auto& ch : stored)
        if (ch == '/') ch = '_';
      out.push_back(Work{&spec, file, stored, nullptr, {}, {}, {}, {}});
    };
    // Plain entries are alternatives: the first that exists is added and the loop stops. A
    // trailing '*' instead adds every matching entry.
    for (auto rel : spec.files) {
      if (rel.ends_with('*')) {
        // Every entry of the folder whose name begins so, each a store of its own.
        const fs::path pattern(std::string(rel.substr(0, rel.size() - 1)));
        // For "x/y*" the folder is "x" and the name prefix is "y".
        const std::string prefix = pattern.filename().string();
        std::vector<std::string> names;
        for (const auto& e : list_folder(profile / pattern.parent_path())) {
          const std::string name = e.filename().string();
          struct stat st{};
          if (name.starts_with(prefix) && ::lstat(e.c_str(), &st) == 0) names.push_back(name);
        }
        // Sorted so the stores, their copies and the messages come in the same order on every run.
        std::sort(names.begin(), names.end());
        for (const auto& name : names) add((pattern.parent_path() / name).string());
        continue;
      }
      const fs::path file = profile / rel;
      struct stat st{};
      // A missing file is no error; the next alternative is tried.
      if (::lstat(file.c_str(), &st) != 0) continue;
      add(std::string(rel));
      break;
    }
  }
  return out;
}

// NOFOLLOW refuses a path that is a symbolic link. A busy timeout of 0 makes a lock held elsewhere
// fail at once with SQLITE_BUSY, which erase_profile reports as a refusal instead of waiting.
Result<SqliteDb> open_rw(const fs::path& file) {
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr);
  // Wrapped before rc is checked, because SQLite can hand back a handle even when opening fails,
  // and that handle still has to be closed.
  SqliteDb db(raw);
  if (rc != SQLITE_OK) return failure(raw ? sanitize_utf8(sqlite3_errmsg(raw)) : "out of memory");
  sqlite3_busy_timeout(raw, 0);
  return db;
}

// Leading, trailing and repeated whitespace collapse to single spaces, e.g. " CREATE\n\tTRIGGER  t
// " gives "CREATE TRIGGER t", so formatting differences do not hide a known trigger.
std::string collapse_spaces(std::string_view text) {
  std::string out;
  for (char c : text) {
    const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r';
    if (space && (out.empty() || out.back() == ' ')) continue;
    out += space ? ' ' : c;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The triggers kept in the database (not the connection's) other than the
// browser's own, by name.
Result<std::vector<std::string>> foreign_triggers(sqlite3* db, const StoreSpec& spec) {
  // Both queries use the same order, so index i pairs a trigger's name with its text; the loop
  // stops at the shorter list.
  auto names = query_column(db, "SELECT name FROM sqlite_master WHERE type = 'trigger' ORDER BY name");
  auto texts = query_column(db, "SELECT coalesce(sql, '') FROM sqlite_master WHERE type = 'trigger' ORDER BY name");
  if (!names.ok) return failure(names.error);
  if (!texts.ok) return failure(texts.error);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < names.value.size() && i < texts.value.size(); ++i) {
    const std::string text = collapse_spaces(texts.value[i]);
    bool own = false;
    for (auto known : spec.own_triggers) own = own || collapse_spaces(known) == text;
    if (!own) out.push_back(names.value[i]);
  }
  return out;
}

struct TriggerWatch {
  const std::vector<std::string>* triggers;
  std::string fired;
};

// Refuses every statement that would run one of the database's triggers: a
// trigger could keep or copy what the erase deletes.
int refuse_triggers(void* data, int, const char*, const char*, const char*, const char* inner) {
  auto* watch = static_cast<TriggerWatch*>(data);
  if (!inner) return SQLITE_OK;
  for (const auto& t : *watch->triggers)
    if (t == inner) {
      if (watch->fired.empty()) watch->fired = t;
      return SQLITE_DENY;
    }
  return SQLITE_OK;
}

// Runs the store's statements inside an open transaction and checks the
// database; the caller commits or rolls back.
Result<> apply_and_check(Work& w, const EraseContext& ctx) {
  auto triggers = foreign_triggers(w.db.get(), *w.spec);
  if (!triggers.ok) return failure(triggers.error);
  TriggerWatch watch{&triggers.value, {}};
  // Active only while the spec's statements run; it is removed before the integrity check.
  sqlite3_set_authorizer(w.db.get(), refuse_triggers, &watch);
  auto applied = w.spec->apply(w.db.get(), ctx, w.deleted);
  sqlite3_set_authorizer(w.db.get(), nullptr, nullptr);
  // Checked before `applied`, so the trigger is named instead of the bare error its denial caused.
  if (!watch.fired.empty())
    return failure("refused: its trigger " + sanitize_utf8(watch.fired) + " would run on the rows the erase changes");
  if (!applied.ok) return applied;
  // Any answer other than the single text "ok" fails the store, and the caller then rolls back.
  auto check = query_text(w.db.get(), "PRAGMA integrity_check");
  if (!check.ok) return failure(check.error);
  if (check.value != "ok") return failure("integrity check failed: " + sanitize_utf8(check.value));
  return {};
}

std::string store_name(const Work& w) { return sanitize_utf8(w.file.filename().string()); }

void emit_store(const Request& req, const ProfileResult& r, const Work& w) {
  if (req.events) emit_progress(*req.events, active_resource(stage::ERASE, r.browser, std::string(w.spec->label)));
}

// A store that is not a database: its new bytes, read from `file`.
Result<> rewrite(Work& w, const fs::path& file, const EraseContext& ctx) {
  // A link is not followed.
  auto bytes = read_whole_file(file, ReadLimits{Links::Refuse});
  if (!bytes.ok) return failure(bytes.error);
  // Only computes the new bytes and counts. The real erase writes new_bytes at commit time; the
  // dry run just discards them.
  auto out = w.spec->rewrite(bytes.value, ctx, w.deleted);
  if (!out.ok) return failure(out.error);
  w.new_bytes = std::move(out.value);
  return {};
}

// The process a dry run's folder of copies belongs to ("cw-erase-<pid>-XXXXXX").
std::optional<pid_t> dry_run_owner(std::string_view name) {
  if (!name.starts_with(DRY_RUN_PREFIX)) return std::nullopt;
  name.remove_prefix(DRY_RUN_PREFIX.size());
  const auto dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash > 9) return std::nullopt;
  pid_t pid = 0;
  for (char c : name.substr(0, dash)) {
    if (c < '0' || c > '9') return std::nullopt;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

// The counts a real erase would give, from private copies (with their
// companions) that are changed and then thrown away.
void dry_run(const Request& req, const EraseContext& ctx, std::vector<Work>& works, ProfileResult& r) {
  const fs::path tmpl = platform::temp_dir() / (std::string(DRY_RUN_PREFIX) + std::to_string(::getpid()) + "-XXXXXX");
  std::string buf = tmpl.string();
  if (!::mkdtemp(buf.data())) {
    r.outcome = Outcome::Failed;
    r.message = "cannot make a private copy: " + std::string(std::strerror(errno));
    return;
  }
  const fs::path dir(buf);
  Deleted deleted{};
  for (auto& w : works) {
    emit_store(req, r, w);
    auto copy = copy_with_companions(w.file, dir, w.stored);
    Result<> step = copy.ok ? Result<>{} : Result<>(failure(copy.error));
    if (step.ok && w.spec->rewrite) {
      step = rewrite(w, dir / w.stored, ctx);
    } else if (step.ok) {
      auto db = open_rw(dir / w.stored);
      if (!db.ok) step = failure(db.error);
      else {
        w.db = std::move(db.value);
        auto begun = run_statement(w.db.get(), "BEGIN");
        step = begun.ok ? apply_and_check(w, ctx) : Result<>(failure(begun.error));
        // Closing with the transaction still open rolls the copy back.
        w.db.reset();
      }
    }
    if (!step.ok) {
      r.outcome = Outcome::Failed;
      r.message = store_name(w) + ": " + step.error;
      break;
    }
    // Counts are taken only from stores that succeeded.
    add_counts(deleted, w.deleted);
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  // A failed dry run reports no counts.
  if (r.outcome != Outcome::Failed) {
    r.outcome = Outcome::WouldErase;
    r.deleted = deleted;
  }
}

// Puts a database back from its backup when the file no longer matches it.
// An empty companion that went (SQLite removes an empty rollback journal)
// is no change.
struct PutBack {
  bool ok = true;  // the file is as it was
  std::string text;
};

// The main file and each companion are compared with their backup copies, and the file is restored
// only if one of them differs. ok is false only when that restore fails.
PutBack put_back_if_changed(const fs::path& entry_folder, const Work& w) {
  bool same = same_bytes(w.file, entry_folder / w.backup.stored);
  for (const auto& suffix : w.backup.companions) {
    fs::path c = w.file;
    c += suffix;
    const fs::path copy = entry_folder / (w.backup.stored + suffix);
    struct stat live{}, kept{};
    const bool gone_empty = ::lstat(c.c_str(), &live) != 0 && errno == ENOENT && ::lstat(copy.c_str(), &kept) == 0 &&
                            S_ISREG(kept.st_mode) && kept.st_size == 0;
    same = same && (gone_empty || same_bytes(c, copy));
  }
  if (same) return {true, "rolled back"};
  auto restored = restore_file(entry_folder, w.backup);
  if (restored.ok) return {true, "rolled back and restored from the backup"};
  return {false, "rolled back; restoring from the backup failed (" + restored.error + ")"};
}

// One per request. The backup folder and its manifest are made on the first profile that really
// gets erased and are shared by the later ones; the manifest is rewritten after each change of
// state.
class Eraser {
 public:
  explicit Eraser(const Request& req) : req_(req) {}

  Report run() {
    Report report;
    report.dry_run = req_.dry_run;
    EraseContext ctx{req_.selection, {}, req_.is_tracker, {}};
    for (const auto& h : req_.selection.keep_signed_in_hosts)
      if (auto n = normalize_kept_host(h); !n.empty() && std::find(ctx.kept.begin(), ctx.kept.end(), n) == ctx.kept.end())
        ctx.kept.push_back(std::move(n));
    ctx.kept_matched.assign(ctx.kept.size(), false);
    if (req_.events) emit_progress(*req_.events, started(stage::ERASE, std::string(ERASE_TITLE)));
    // What ended runs left: dry runs' copies, and (changing the backups
    // folder, so not on a dry run) backups stopped while being made.
    sweep_entries_of_ended_processes(platform::temp_dir(), dry_run_owner, StaleKind::Folder);
    if (!req_.dry_run)
      if (auto root = platform::location(platform::Loc::BackupsDir)) sweep_unfinished_backups(*root);
    for (const auto& target : installed_targets(req_.browsers)) {
      // Starts as Erased, and each branch below overwrites it.
      ProfileResult r{target.kind, std::string(browsers::display_name(target.kind)), target.profile, Outcome::Erased, {}, {}, {}};
      const auto engine = browsers::info(target.kind).engine;
      auto works = works_for(engine, target.profile, req_.selection, r.skipped);
      // The stop signal is checked per profile before anything is touched.
      if (stop_requested()) {
        fail(r, std::string(STOPPED) + "; nothing was erased");
      } else if (works.empty()) {
        // A profile with nothing to erase counts as success.
        r.outcome = req_.dry_run ? Outcome::WouldErase : Outcome::Erased;
      } else if (held_profile_lock(engine, target.profile)) {
        refuse(r);
      } else if (req_.dry_run) {
        dry_run(req_, ctx, works, r);
      } else {
        erase_profile(ctx, works, r);
      }
      // "History is a link" with an empty message gives "skipped: History is a link". It is not
      // added to a refusal.
      if (!r.skipped.empty() && r.outcome != Outcome::Refused) {
        std::string names;
        for (const auto& s : r.skipped) names += (names.empty() ? "" : "; ") + s;
        r.message = r.message.empty() ? "skipped: " + names : r.message + "; skipped: " + names;
      }
      report.profiles.push_back(std::move(r));
    }
    // A folder that was made but got no entry is removed, so the report names no backup.
    if (backup_ && manifest_.entries.empty()) {
      std::error_code ec;
      fs::remove_all(*backup_, ec);  // only this run's own, unused copies
      backup_.reset();
    }
    for (std::size_t i = 0; i < ctx.kept.size(); ++i) report.kept.push_back({ctx.kept[i], ctx.kept_matched[i]});
    report.backup = backup_;
    if (req_.events) emit_progress(*req_.events, done(stage::ERASE));
    return report;
  }

 private:
  static void refuse(ProfileResult& r) {
    r.outcome = Outcome::Refused;
    r.message = "close " + r.browser + " first";
  }

  void fail(ProfileResult& r, std::string message) {
    r.outcome = Outcome::Failed;
    r.message = std::move(message);
  }

  // Order: ownership checks, backup folder, copies, an exclusive lock on each database, manifest
  // entry, all changes and checks, stop check, committing state, then one commit per store.
  void erase_profile(const EraseContext& ctx, std::vector<Work>& works, ProfileResult& r) {
    // Another user's profile only as root (as with sudo on that user's home);
    // the backup then belongs to that user, so that they can restore it.
    struct stat pst{};
    if (::stat(r.profile.c_str(), &pst) != 0) return fail(r, "cannot read the profile folder; nothing was erased");
    const uid_t me = ::geteuid();
    // Someone other than root may only erase profiles that user owns.
    if (me != 0 && pst.st_uid != me)
      return fail(r, "the profile belongs to another user; run as that user; nothing was erased");
    // When root erases a non-root user's profile, the copies go to that user; otherwise the
    // default owner is used.
    const FileOwner owner = me == 0 && pst.st_uid != 0 ? FileOwner{pst.st_uid, pst.st_gid} : FileOwner{};
    if (!backup_) {
      auto root = platform::location(platform::Loc::BackupsDir);
      if (!root) return fail(r, "no folder for backups (home folder unknown); nothing was erased");
      auto made = create_backup_folder(*root, owner);
      if (!made.ok) return fail(r, made.error + "; nothing was erased");
      backup_ = made.value;
      backup_uid_ = pst.st_uid;
      owner_ = owner;
      manifest_.created_unix = static_cast<std::int64_t>(std::time(nullptr));
      manifest_.pid = ::getpid();
      // Marks the folder as this running erase's until its first entry is listed.
      if (auto written = write_manifest(*backup_, manifest_, owner_); !written.ok)
        return fail(r, written.error + "; nothing was erased");
    } else if (pst.st_uid != backup_uid_) {
      return fail(r, "the profile belongs to another user than this erase's other profiles; erase it on its own; "
                     "nothing was erased");
    }
    // E.g. "1-Chrome" and then "2-Chrome", so two profiles of one browser do not collide.
    const std::string folder = std::to_string(++entry_no_) + "-" + r.browser;
    const fs::path entry_folder = *backup_ / folder;
    auto drop_copies = [&] {
      std::error_code ec;
      fs::remove_all(entry_folder, ec);
    };
    // Copy first, exactly as the files are; then lock every database and make
    // sure nothing changed them in between.
    for (auto& w : works) {
      w.before = stamp_of(w.file);
      auto hooked = copy_hook(w.file);
      auto copy = hooked.ok ? copy_with_companions(w.file, entry_folder, w.stored, owner_)
                            : Result<BackupFile>(failure(hooked.error));
      if (!copy.ok) {
        drop_copies();
        return fail(r, "backup of " + store_name(w) + ": " + copy.error + "; nothing was erased");
      }
      w.backup = std::move(copy.value);
    }
    // Rolls back and closes every database opened so far; stores without a connection are skipped.
    auto release = [&] {
      for (auto& w : works)
        if (w.db) {
          (void)run_statement(w.db.get(), "ROLLBACK");
          w.db.reset();
        }
    };
    for (auto& w : works) {
      emit_store(req_, r, w);
      // Non-database stores are not locked; their stamp is checked again just before rewriting.
      if (w.spec->rewrite) continue;
      if (database_open_elsewhere(w.file)) {
        release();
        drop_copies();
        return refuse(r);
      }
      auto db = open_rw(w.file);
      if (!db.ok) {
        release();
        drop_copies();
        return fail(r, store_name(w) + ": " + db.error + "; nothing was erased");
      }
      w.db = std::move(db.value);
      (void)run_statement(w.db.get(), "PRAGMA secure_delete = ON");
      auto begun = run_statement(w.db.get(), "BEGIN EXCLUSIVE");
      // The error code is read before release closes the handle. A changed stamp means the backup
      // no longer matches the file, and busy or locked means another program holds the database:
      // both are refusals. Any other error fails the profile.
      if (!begun.ok || stamp_of(w.file) != w.before) {
        const int code = sqlite3_errcode(w.db.get());
        release();
        drop_copies();
        if (begun.ok || code == SQLITE_BUSY || code == SQLITE_LOCKED) return refuse(r);
        return fail(r, store_name(w) + ": " + begun.error + "; nothing was erased");
      }
    }
    // The entry is written before the first change, so a kill after this point leaves a record
    // beside the copies.
    manifest_.entries.push_back(BackupEntry{r.kind, r.profile, folder, {}});
    for (auto& w : works) manifest_.entries.back().files.push_back(w.backup);
    if (auto written = write_manifest(*backup_, manifest_, owner_); !written.ok) {
      release();
      manifest_.entries.pop_back();
      drop_copies();
      return fail(r, written.error + "; nothing was erased");
    }
    // Pushed in the order of `works`, so listed[i] belongs to works[i].
    auto& listed = manifest_.entries.back().files;
    // Records each store's state; a backup that changed nothing is dropped.
    auto record = [&] { (void)write_manifest(*backup_, manifest_, owner_); };
    auto forget_entry = [&] {
      manifest_.entries.pop_back();
      record();
      drop_copies();
    };
    // From the first write to the last commit a stop signal waits; one that
    // came meanwhile rolls the profile back before anything is committed.
    const StopHold hold;
    // Rolls every database back and puts back any file that changed. If all are as they were, the
    // entry and its copies are dropped; otherwise they stay, so the backup remains for a restore.
    auto abandon = [&](const std::string& why) {
      release();
      std::string outcome;
      bool all_back = true;
      for (std::size_t i = 0; i < works.size(); ++i) {
        const auto back = put_back_if_changed(entry_folder, works[i]);
        all_back = all_back && back.ok;
        if (back.ok) listed[i].state = STATE_ROLLED_BACK;
        outcome += (outcome.empty() ? "" : "; ") + store_name(works[i]) + " " + back.text;
      }
      if (all_back) forget_entry();
      else record();
      fail(r, why + " (" + outcome + "); nothing was erased");
    };
    // Every database of the profile is changed and checked before any commits.
    for (auto& w : works) {
      // A rewrite store changed since its copy fails as "changed while erasing"; databases are
      // already held under the exclusive lock.
      auto step = w.spec->rewrite ? (stamp_of(w.file) == w.before ? rewrite(w, w.file, ctx)
                                                                   : Result<>(failure("changed while erasing")))
                                  : apply_and_check(w, ctx);
      if (!step.ok) return abandon(store_name(w) + ": " + step.error);
    }
    // The last point at which a stop signal undoes the whole profile.
    if (stop_requested()) return abandon(std::string(STOPPED));
    // Marked before the first commit, so a kill during the commits shows as unfinished. If that
    // write fails, nothing has been committed yet and everything is undone.
    for (auto& f : listed) f.state = STATE_COMMITTING;
    if (auto written = write_manifest(*backup_, manifest_, owner_); !written.ok)
      return abandon("cannot record the erase in its backup: " + written.error);
    Deleted committed{};
    std::string failures, kept_going;
    bool all_back = true;
    for (std::size_t i = 0; i < works.size(); ++i) {
      auto& w = works[i];
      auto hook = commit_hook(w.file);
      // A hook failure counts as a failed commit of this store.
      Result<> commit = hook;
      if (commit.ok && w.spec->rewrite)
        commit = replace_file(w.file, w.new_bytes, w.backup.mode, FileOwner{w.backup.uid, w.backup.gid});
      else if (commit.ok) {
        auto done = run_statement(w.db.get(), "COMMIT");
        if (!done.ok) commit = failure(done.error);
      }
      // Only this store is rolled back; the others still commit, so a profile can end partly
      // erased.
      if (!commit.ok) {
        if (w.db) (void)run_statement(w.db.get(), "ROLLBACK");
        w.db.reset();
        const auto back = put_back_if_changed(entry_folder, w);
        all_back = all_back && back.ok;
        if (back.ok) listed[i].state = STATE_ROLLED_BACK;
        record();
        failures += (failures.empty() ? "" : "; ") + store_name(w) + ": " + commit.error + " (" + back.text + ")";
        continue;
      }
      // Erased rows must not linger in the write-ahead log either: it is
      // written back into the database and emptied. (Deleted content is
      // already zeroed in the database's pages: secure_delete is on.)
      if (w.db) (void)run_statement(w.db.get(), "PRAGMA wal_checkpoint(TRUNCATE)");
      w.db.reset();
      listed[i].state = STATE_DONE;
      record();
      kept_going += (kept_going.empty() ? "" : ", ") + store_name(w);
      r.changed.push_back(store_name(w));
      add_counts(committed, w.deleted);

    }
    // The entry is dropped only when nothing was committed and every file was put back.
    if (kept_going.empty() && all_back) forget_entry();
    r.deleted = committed;
    // E.g. "History: disk full (rolled back); erased: Cookies". The outcome is Failed even though
    // `changed` lists Cookies.
    if (!failures.empty()) {
      fail(r, failures + (kept_going.empty() ? "; nothing was erased" : "; erased: " + kept_going));
    }
  }

  const Request& req_;
  std::optional<fs::path> backup_;
  // The owner of the first profile this run erased; every later profile must match it.
  uid_t backup_uid_ = 0;
  FileOwner owner_;
  Manifest manifest_;
  // Incremented before use, so entries count from 1.
  int entry_no_ = 0;
};

}  // namespace

bool chosen(const Selection& s, Category c) {
  switch (c) {
    case Category::History: return s.history;
    case Category::CookiesThirdParty: return s.cookies_third_party;
    case Category::CookiesFirstParty: return s.cookies_first_party;
    case Category::SearchHistory: return s.search_history;
    case Category::Autofill: return s.autofill;
    case Category::SavedLogins: return s.saved_logins;
  }
  return false;
}

std::string_view to_string(Outcome o) {
  switch (o) {
    case Outcome::Erased: return "erased";
    case Outcome::WouldErase: return "would_erase";
    case Outcome::Refused: return "refused";
    case Outcome::Failed: return "failed";
  }
  // A value outside the enum reads as "failed".
  return "failed";
}

std::string normalize_kept_host(std::string_view host) {
  std::string h = ascii_lower(trim_ascii(host));
  std::string_view v = h;
  while (!v.empty() && v.front() == '.') v.remove_prefix(1);
  while (!v.empty() && v.back() == '.') v.remove_suffix(1);
  if (v.substr(0, 4) == "www." && v.size() > 4) v.remove_prefix(4);
  return std::string(v);
}

// ".mail.example.com" with kept ["example.com"] gives 0. "badexample.com" does not match, since
// the character before the suffix must be a dot. The first matching index wins.
std::optional<std::size_t> kept_cookie_host(std::string_view cookie_host, const std::vector<std::string>& kept) {
  while (!cookie_host.empty() && cookie_host.front() == '.') cookie_host.remove_prefix(1);
  const std::string host = ascii_lower(cookie_host);
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const auto& k = kept[i];
    if (host == k) return i;
    if (host.size() > k.size() && host.compare(host.size() - k.size(), k.size(), k) == 0 &&
        host[host.size() - k.size() - 1] == '.')
      return i;
  }
  return std::nullopt;
}

bool is_kept_cookie_host(std::string_view cookie_host, const std::vector<std::string>& kept) {
  return kept_cookie_host(cookie_host, kept).has_value();
}

// An empty function clears the hook.
void set_commit_hook_for_tests(CommitHook hook) {
  std::lock_guard lock(g_hook_mutex);
  g_commit_hook = std::move(hook);
}

void set_copy_hook_for_tests(CommitHook hook) {
  std::lock_guard lock(g_hook_mutex);
  g_copy_hook = std::move(hook);
}

// A fresh Eraser per call, so no backup folder or manifest carries over between requests.
Report erase_browser_data(const Request& request) { return Eraser(request).run(); }

}  // namespace cw::erase
