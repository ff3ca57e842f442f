// One erase: per profile, lock checks, backup, one transaction per database,
// integrity check, commit or roll back.
#include "erase/erase.h"

#include <sys/stat.h>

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
#include "base/text.h"
#include "erase/backup.h"
#include "erase/locks.h"
#include "erase/stores.h"
#include "erase/targets.h"

namespace cw::erase {

namespace {

std::mutex g_hook_mutex;
CommitHook g_commit_hook;

Result<> commit_hook(const fs::path& db) {
  std::lock_guard lock(g_hook_mutex);
  return g_commit_hook ? g_commit_hook(db) : Result<>{};
}

struct FileStamp {
  off_t size = -1;
  std::int64_t mtime_ns = 0;
  bool operator==(const FileStamp&) const = default;
};

FileStamp stamp_of(const fs::path& p) {
  struct stat st{};
  if (::stat(p.c_str(), &st) != 0) return {};
  return {st.st_size, static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// One store of a profile that the selection touches.
struct Work {
  const StoreSpec* spec;
  fs::path file;
  std::string stored;  // its copy's name in the backup
  SqliteDb db;
  FileStamp before;
  BackupFile backup;
  std::string new_bytes;  // stores that are not databases: what replaces them
};

std::vector<Work> works_for(browsers::Engine engine, const fs::path& profile, const Selection& sel) {
  std::vector<Work> out;
  for (const auto& spec : stores_for(engine)) {
    bool wanted = false;
    for (auto c : spec.categories) wanted = wanted || chosen(sel, c);
    if (!wanted) continue;
    for (auto rel : spec.files) {
      const fs::path file = profile / rel;
      if (!path_exists(file)) continue;
      std::string stored(rel);
      for (auto& ch : stored)
        if (ch == '/') ch = '_';
      out.push_back(Work{&spec, file, stored, nullptr, {}, {}});
      break;
    }
  }
  return out;
}

Result<SqliteDb> open_rw(const fs::path& file) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  SqliteDb db(raw);
  if (rc != SQLITE_OK) return failure(raw ? sanitize_utf8(sqlite3_errmsg(raw)) : "out of memory");
  sqlite3_busy_timeout(raw, 0);
  return db;
}

// Runs the store's statements inside an open transaction and checks the
// database; the caller commits or rolls back.
Result<> apply_and_check(Work& w, const EraseContext& ctx, Deleted& deleted) {
  auto applied = w.spec->apply(w.db.get(), ctx, deleted);
  if (!applied.ok) return applied;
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
Result<> rewrite(Work& w, const fs::path& file, const EraseContext& ctx, Deleted& deleted) {
  auto bytes = read_whole_file(file);
  if (!bytes.ok) return failure(bytes.error);
  auto out = w.spec->rewrite(bytes.value, ctx, deleted);
  if (!out.ok) return failure(out.error);
  w.new_bytes = std::move(out.value);
  return {};
}

// The counts a real erase would give, from private copies (with their
// companions) that are changed and then thrown away.
void dry_run(const Request& req, const EraseContext& ctx, std::vector<Work>& works, ProfileResult& r) {
  const fs::path tmpl = platform::temp_dir() / "cw-erase-XXXXXX";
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
      step = rewrite(w, dir / w.stored, ctx, deleted);
    } else if (step.ok) {
      auto db = open_rw(dir / w.stored);
      if (!db.ok) step = failure(db.error);
      else {
        w.db = std::move(db.value);
        auto begun = run_statement(w.db.get(), "BEGIN");
        step = begun.ok ? apply_and_check(w, ctx, deleted) : Result<>(failure(begun.error));
        w.db.reset();
      }
    }
    if (!step.ok) {
      r.outcome = Outcome::Failed;
      r.message = store_name(w) + ": " + step.error;
      break;
    }
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  if (r.outcome != Outcome::Failed) {
    r.outcome = Outcome::WouldErase;
    r.deleted = deleted;
  }
}

// Puts a database back from its backup when the file no longer matches it.
std::string put_back_if_changed(const fs::path& entry_folder, const Work& w) {
  bool same = same_bytes(w.file, entry_folder / w.backup.stored);
  for (const auto& suffix : w.backup.companions) {
    fs::path c = w.file;
    c += suffix;
    same = same && same_bytes(c, entry_folder / (w.backup.stored + suffix));
  }
  if (same) return "rolled back";
  auto restored = restore_file(entry_folder, w.backup);
  return restored.ok ? "rolled back and restored from the backup"
                     : "rolled back; restoring from the backup failed (" + restored.error + ")";
}

class Eraser {
 public:
  explicit Eraser(const Request& req) : req_(req) {}

  Report run() {
    Report report;
    report.dry_run = req_.dry_run;
    EraseContext ctx{req_.selection, {}, req_.is_tracker};
    for (const auto& h : req_.selection.keep_signed_in_hosts)
      if (auto n = normalize_kept_host(h); !n.empty()) ctx.kept.push_back(std::move(n));
    if (req_.events) emit_progress(*req_.events, started(stage::ERASE, std::string(ERASE_TITLE)));
    for (const auto& target : installed_targets(req_.browsers)) {
      ProfileResult r{target.kind, std::string(browsers::display_name(target.kind)), target.profile, Outcome::Erased, {}, {}};
      const auto engine = browsers::info(target.kind).engine;
      auto works = works_for(engine, target.profile, req_.selection);
      if (stop_requested()) {
        fail(r, std::string(STOPPED) + "; nothing was erased");
      } else if (works.empty()) {
        r.outcome = req_.dry_run ? Outcome::WouldErase : Outcome::Erased;
      } else if (held_profile_lock(engine, target.profile)) {
        refuse(r);
      } else if (req_.dry_run) {
        dry_run(req_, ctx, works, r);
      } else {
        erase_profile(ctx, works, r);
      }
      report.profiles.push_back(std::move(r));
    }
    if (backup_ && manifest_.entries.empty()) {
      std::error_code ec;
      fs::remove_all(*backup_, ec);  // only this run's own, unused copies
      backup_.reset();
    }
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

  void erase_profile(const EraseContext& ctx, std::vector<Work>& works, ProfileResult& r) {
    if (!backup_) {
      auto root = platform::location(platform::Loc::BackupsDir);
      if (!root) return fail(r, "no folder for backups (home folder unknown); nothing was erased");
      auto made = create_backup_folder(*root);
      if (!made.ok) return fail(r, made.error + "; nothing was erased");
      backup_ = made.value;
      manifest_.created_unix = static_cast<std::int64_t>(std::time(nullptr));
    }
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
      auto copy = copy_with_companions(w.file, entry_folder, w.stored);
      if (!copy.ok) {
        drop_copies();
        return fail(r, "backup of " + store_name(w) + ": " + copy.error + "; nothing was erased");
      }
      w.backup = std::move(copy.value);
    }
    auto release = [&] {
      for (auto& w : works)
        if (w.db) {
          (void)run_statement(w.db.get(), "ROLLBACK");
          w.db.reset();
        }
    };
    for (auto& w : works) {
      emit_store(req_, r, w);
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
      if (!begun.ok || stamp_of(w.file) != w.before) {
        const int code = sqlite3_errcode(w.db.get());
        release();
        drop_copies();
        if (begun.ok || code == SQLITE_BUSY || code == SQLITE_LOCKED) return refuse(r);
        return fail(r, store_name(w) + ": " + begun.error + "; nothing was erased");
      }
    }
    manifest_.entries.push_back(BackupEntry{r.kind, r.profile, folder, {}});
    for (auto& w : works) manifest_.entries.back().files.push_back(w.backup);
    if (auto written = write_manifest(*backup_, manifest_); !written.ok) {
      release();
      manifest_.entries.pop_back();
      drop_copies();
      return fail(r, written.error + "; nothing was erased");
    }
    // From the first write to the last commit a stop signal waits; one that
    // came meanwhile rolls the profile back before anything is committed.
    const StopHold hold;
    auto abandon = [&](const std::string& why) {
      release();
      std::string outcome;
      for (auto& x : works) outcome += (outcome.empty() ? "" : "; ") + store_name(x) + " " + put_back_if_changed(entry_folder, x);
      fail(r, why + " (" + outcome + "); nothing was erased");
    };
    // Every database of the profile is changed and checked before any commits.
    Deleted deleted{};
    for (auto& w : works) {
      auto step = w.spec->rewrite ? (stamp_of(w.file) == w.before ? rewrite(w, w.file, ctx, deleted)
                                                                   : Result<>(failure("changed while erasing")))
                                  : apply_and_check(w, ctx, deleted);
      if (!step.ok) return abandon(store_name(w) + ": " + step.error);
    }
    if (stop_requested()) return abandon(std::string(STOPPED));
    Deleted committed{};
    std::string failures, kept_going;
    for (auto& w : works) {
      auto hook = commit_hook(w.file);
      Result<> commit = hook;
      if (commit.ok && w.spec->rewrite) commit = replace_file(w.file, w.new_bytes, w.backup.mode);
      else if (commit.ok) {
        auto done = run_statement(w.db.get(), "COMMIT");
        if (!done.ok) commit = failure(done.error);
      }
      if (!commit.ok) {
        if (w.db) (void)run_statement(w.db.get(), "ROLLBACK");
        w.db.reset();
        failures += (failures.empty() ? "" : "; ") + store_name(w) + ": " + commit.error + " (" +
                    put_back_if_changed(entry_folder, w) + ")";
        continue;
      }
      w.db.reset();
      kept_going += (kept_going.empty() ? "" : ", ") + store_name(w);
      for (auto c : w.spec->categories) {
        const auto i = static_cast<std::size_t>(c);
        if (deleted[i]) committed[i] = committed[i].value_or(0) + *deleted[i];
      }
    }
    r.deleted = committed;
    if (!failures.empty()) {
      fail(r, failures + (kept_going.empty() ? "; nothing was erased" : "; erased: " + kept_going));
    }
  }

  const Request& req_;
  std::optional<fs::path> backup_;
  Manifest manifest_;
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

bool is_kept_cookie_host(std::string_view cookie_host, const std::vector<std::string>& kept) {
  while (!cookie_host.empty() && cookie_host.front() == '.') cookie_host.remove_prefix(1);
  const std::string host = ascii_lower(cookie_host);
  for (const auto& k : kept) {
    if (host == k) return true;
    if (host.size() > k.size() && host.compare(host.size() - k.size(), k.size(), k) == 0 &&
        host[host.size() - k.size() - 1] == '.')
      return true;
  }
  return false;
}

void set_commit_hook_for_tests(CommitHook hook) {
  std::lock_guard lock(g_hook_mutex);
  g_commit_hook = std::move(hook);
}

Report erase_browser_data(const Request& request) { return Eraser(request).run(); }

}  // namespace cw::erase
