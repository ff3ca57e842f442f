// Finding the catalog's prompt files, reading each within its bounds, and
// the two database readers.
#include "ai_tools/typed_texts.h"

#include <fcntl.h>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>

#include <nlohmann/json.hpp>

#include "ai_tools/project_files.h"
#include "ai_tools/reader_parts.h"
#include "base/dir_walk.h"
#include "base/files.h"
#include "base/platform.h"
#include "base/snapshot.h"
#include "base/task_pool.h"
#include "base/text.h"

namespace cw::ai_tools {

namespace {

using J = nlohmann::json;

// A private copy of a database larger than this is not made.
constexpr std::uint64_t MAX_DATABASE_BYTES = std::uint64_t{256} << 20;

// Returns true once the clock reaches the deadline, so a deadline equal to now already counts as
// passed; every walk, read loop and file dispatch below checks it before doing more work.
bool passed(Deadline deadline) { return std::chrono::steady_clock::now() >= deadline; }

// Whether the reader's format is read line by line, so that the newest part
// of a file past the size cap is still worth reading.
bool line_based(Reader r) {
  // Only these readers may be read from the tail when a file is over MAX_SOURCE_BYTES; for every
  // other reader, read_bounded refuses an oversized file outright.
  switch (r) {
    case Reader::ClaudeHistory:
    case Reader::ClaudeTranscript:
    case Reader::CodexHistory:
    case Reader::CodexRollout:
    case Reader::AiderChat:
    case Reader::AiderInput:
    case Reader::LineHistory:
    case Reader::JanMessages:
    case Reader::BashHistory:
    case Reader::ZshHistory:
    case Reader::FishHistory:
    case Reader::PythonHistory: return true;
    default: return false;
  }
}

// These two readers go through read_database_texts on a private snapshot instead of read_bounded
// and read_texts.
bool is_database(Reader r) { return r == Reader::LlmLogs || r == Reader::VscdbState; }

// The suffix feeds both the source name and the label built in context_for; several readers share
// one, such as "history" or "chat", and "file" covers any value outside the listed cases.
std::string_view suffix(Reader r) {
  switch (r) {
    case Reader::ClaudeHistory: return "history";
    case Reader::ClaudeTranscript: return "transcript";
    case Reader::CodexHistory: return "history";
    case Reader::CodexRollout: return "session";
    case Reader::GeminiLog: return "log";
    case Reader::GeminiChat: return "chat";
    case Reader::AiderChat: return "chat";
    case Reader::AiderInput: return "input";
    case Reader::LineHistory: return "history";
    case Reader::LlmLogs: return "logs";
    case Reader::JanMessages: return "thread";
    case Reader::LmStudioChat: return "chat";
    case Reader::ContinueSession: return "session";
    case Reader::VscdbState: return "state";
    case Reader::CopilotChat: return "chat";
    case Reader::AgentHistory: return "agent";
    case Reader::BashHistory: return "bash";
    case Reader::ZshHistory: return "zsh";
    case Reader::FishHistory: return "fish";
    case Reader::PythonHistory: return "python";
    case Reader::KeyFile: return "settings";
  }
  return "file";
}

// The path as the user reads it: the home folder shown as "~".
std::string shown(const fs::path& p) {
  // With home /home/u, "/home/u/.zsh_history" becomes "~/.zsh_history"; the check on the next
  // character keeps "/home/u2/x" from turning into "~2/x".
  const std::string text = sanitize_utf8(p.native());
  if (const auto home = platform::home_dir()) {
    const std::string h = sanitize_utf8(home->native());
    if (!h.empty() && text.starts_with(h) && (text.size() == h.size() || text[h.size()] == '/'))
      return "~" + text.substr(h.size());
  }
  return text;
}

// A component without fnmatch metacharacters is opened by name directly, which skips listing its
// directory.
bool has_wildcard(std::string_view s) { return s.find_first_of("*?[") != std::string_view::npos; }

// DT_UNKNOWN, which some file systems report and which literal components always pass, falls back
// to fstatat without following links, so a symlink never counts as a regular file.
bool regular_at(int dir_fd, const char* name, unsigned char type) {
  if (type == DT_REG) return true;
  if (type != DT_UNKNOWN) return false;
  struct stat st {};
  return ::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

// The regular files below `dir_fd` matching the pattern's components from
// `at` on; folders are entered without following links.
void match_below(int dir_fd, const fs::path& dir, const std::vector<std::string>& parts, std::size_t at,
                 std::vector<fs::path>& out, Deadline deadline) {
  // Checked on entry at every level, so the walk stops as soon as the per-pattern cap is filled or
  // the deadline passes.
  if (out.size() >= MAX_FILES_PER_PATTERN || passed(deadline)) return;
  const std::string& part = parts[at];
  // Only the final component has to name a regular file; every earlier component has to lead into
  // a folder.
  const bool last = at + 1 == parts.size();
  // Shared by the literal and the wildcard branches, so both apply the same cap and the same file
  // or folder test.
  auto visit = [&](const char* name, unsigned char type) {
    if (out.size() >= MAX_FILES_PER_PATTERN) return;
    if (last) {
      if (regular_at(dir_fd, name, type)) out.push_back(dir / name);
      return;
    }
    // DT_UNKNOWN is let through so that open_child decides; links and other special entries are
    // dropped here.
    if (type != DT_DIR && type != DT_UNKNOWN) return;
    const int child = dir_walk::open_child(dir_fd, name);
    if (child < 0) return;
    // The child descriptor stays open only for the recursive call, so the number of open
    // descriptors is bounded by the pattern's depth.
    match_below(child, dir / name, parts, at + 1, out, deadline);
    ::close(child);
  };
  // A literal name is visited without listing the folder; if it does not exist, fstatat or
  // open_child fails and nothing is added.
  if (!has_wildcard(part)) {
    visit(part.c_str(), DT_UNKNOWN);
    return;
  }
  dir_walk::Listing listing;
  if (!listing.read(dir_fd)) return;
  std::vector<std::pair<std::string, unsigned char>> names;
  for (const auto entry : listing)
    if (::fnmatch(part.c_str(), entry.name, 0) == 0) names.emplace_back(entry.name, entry.type);
  // Sorting makes the order of results, and which files survive the cap, independent of the order
  // the directory lists them in.
  std::sort(names.begin(), names.end());
  for (const auto& [name, type] : names) visit(name.c_str(), type);
}

}  // namespace

std::vector<fs::path> match_files(const fs::path& root, std::string_view pattern, Deadline deadline) {
  std::vector<std::string> parts;
  for (const auto& part : fs::path(pattern)) parts.push_back(part.string());
  std::vector<fs::path> out;
  if (parts.empty()) return out;
  const int fd = dir_walk::open_root(root);
  if (fd < 0) return out;
  match_below(fd, root, parts, 0, out, deadline);
  ::close(fd);
  return out;
}

namespace {

std::optional<std::string> read_small(const fs::path& p, std::size_t max) {
  // O_NOFOLLOW refuses a link in the last component, and O_NONBLOCK keeps a FIFO at that path from
  // blocking the open.
  const int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::string> out;
  // Files over max, non-regular files and short reads all give nullopt.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) <= max) {
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    if (::pread(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size())) out = std::move(bytes);
  }
  ::close(fd);
  return out;
}

// The folder an editor's workspace storage entry belongs to: workspace.json's
// "folder" ("file:///home/u/project") beside the store.
std::optional<std::string> workspace_folder(const fs::path& file) {
  // Climbs from the file toward the root until it reaches a folder whose parent is named
  // workspaceStorage; for ".../workspaceStorage/abc/state.vscdb" that is "abc", and
  // "abc/workspace.json" is read.
  for (fs::path dir = file.parent_path(); dir.has_parent_path() && dir != dir.parent_path(); dir = dir.parent_path()) {
    if (dir.parent_path().filename() != "workspaceStorage") continue;
    const auto bytes = read_small(dir / "workspace.json", 1 << 16);
    // The first workspaceStorage level found decides: a missing or unparsable workspace.json ends
    // the search instead of climbing further.
    if (!bytes) return std::nullopt;
    // Parsing with exceptions disabled turns invalid JSON into a discarded value, which the
    // is_object test rejects.
    const J doc = J::parse(sanitize_utf8(*bytes), nullptr, false);
    if (!doc.is_object()) return std::nullopt;
    // "folder" is tried before "workspace", and the first string value wins; a URI with another
    // scheme keeps its scheme.
    for (const char* key : {"folder", "workspace"}) {
      auto it = doc.find(key);
      if (it == doc.end() || !it->is_string()) continue;
      std::string uri = it->get<std::string>();
      if (uri.starts_with("file://")) uri = uri.substr(7);
      std::string decoded;
      // Percent escapes are decoded, so "/home/u/my%20proj" gives "/home/u/my proj"; a "%" without
      // two hex digits after it is kept as it is.
      for (std::size_t i = 0; i < uri.size(); ++i) {
        if (uri[i] == '%' && i + 2 < uri.size() && std::isxdigit(static_cast<unsigned char>(uri[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(uri[i + 2]))) {
          decoded += static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
          i += 2;
        } else {
          decoded += uri[i];
        }
      }
      return sanitize_utf8(decoded);
    }
    return std::nullopt;
  }
  return std::nullopt;
}

// size is the whole file as fstat reported it, while data may hold only its newest part or fewer
// bytes if the file shrank.
struct Bytes {
  std::string data;
  std::uint64_t size = 0;
  bool tail = false;  // only the newest MAX_SOURCE_BYTES were read
};

// A regular file's bytes (links at the path followed, nothing else): the
// whole file, or for a line-based format past the cap its newest part from
// the first whole line on.
Result<Bytes> read_bounded(const fs::path& path, bool lines, Deadline deadline) {
  // Unlike read_small, links are followed here; the fstat check below still requires the target to
  // be a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return failure(std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return failure("not a regular file");
  }
  Bytes out;
  out.size = static_cast<std::uint64_t>(st.st_size);
  std::uint64_t from = 0;
  // Over the cap, only line-based formats go on, and they read just the newest MAX_SOURCE_BYTES.
  if (out.size > MAX_SOURCE_BYTES) {
    if (!lines) {
      ::close(fd);
      return failure("larger than the 50 MB read cap, not read");
    }
    // A file 10 bytes over the cap is read from offset 10 to its end.
    from = out.size - MAX_SOURCE_BYTES;
    out.tail = true;
  }
  out.data.resize(static_cast<std::size_t>(out.size - from));
  std::size_t got = 0;
  // Reading in 4 MiB pieces lets the deadline be checked between pieces instead of only after one
  // large read.
  constexpr std::size_t CHUNK = std::size_t{4} << 20;
  while (got < out.data.size()) {
    if (passed(deadline)) {
      ::close(fd);
      return failure("not read within the scan's time budget");
    }
    const ssize_t n = ::pread(fd, out.data.data() + got, std::min(CHUNK, out.data.size() - got),
                              static_cast<off_t>(from + got));
    // An interrupted read is retried; end of file or an error stops the loop, and the buffer is
    // then cut to the bytes actually read.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  out.data.resize(got);
  // A tail read usually starts mid-line, so everything up to the first newline is dropped; a tail
  // without any newline is dropped entirely.
  if (out.tail) {
    const auto nl = out.data.find('\n');
    out.data.erase(0, nl == std::string::npos ? out.data.size() : nl + 1);
  }
  return out;
}

// Decimal units: 52428800 bytes gives 52.43, printed as "52 MB", and 1.5e9 bytes gives "1.5 GB".
std::string megabytes(std::uint64_t bytes) {
  const double mb = static_cast<double>(bytes) / 1e6;
  char buf[32];
  std::snprintf(buf, sizeof buf, mb >= 1000 ? "%.1f GB" : "%.0f MB", mb >= 1000 ? mb / 1000 : mb);
  return buf;
}

// Runs `each` on every row of a statement; false when it could not be prepared.
bool each_row(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& each) {
  sqlite3_stmt* stmt = nullptr;
  // Preparing fails when a table is missing, which is how the readers learn whether their tables
  // exist.
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return false;
  }
  while (sqlite3_step(stmt) == SQLITE_ROW) each(stmt);
  sqlite3_finalize(stmt);
  return true;
}

std::string column_bytes(sqlite3_stmt* stmt, int col) {
  const void* p = sqlite3_column_blob(stmt, col);
  const int n = sqlite3_column_bytes(stmt, col);
  // A NULL or empty column gives an empty string; text columns are read through the blob accessor
  // as raw bytes.
  return p == nullptr || n <= 0 ? std::string() : std::string(static_cast<const char*>(p), static_cast<std::size_t>(n));
}

// Every text carries its file's tool, source, label, file and project, and n is the row or line
// ordinal it is reported at.
TypedText text_of(const FileContext& ctx, std::string text, std::uint64_t n) {
  TypedText t;
  t.tool = ctx.tool;
  t.source = ctx.source;
  t.label = ctx.label;
  t.emoji = ctx.emoji;
  t.file = ctx.file;
  t.line = n;
  t.project = ctx.project;
  t.text = sanitize_utf8(text);
  return t;
}

// Cursor's bubbles ({"type": 1, "text"}: 1 is the person, 2 the model).
void add_bubble(const J& b, const FileContext& ctx, const std::optional<std::string>& session, std::uint64_t n,
                FileTexts& out) {
  if (!b.is_object()) return;
  auto type = b.find("type");
  auto text = b.find("text");
  // Only entries of type 1 that have non-empty string text are kept.
  if (type == b.end() || !type->is_number_integer() || type->get<int>() != 1) return;
  if (text == b.end() || !text->is_string() || text->get_ref<const std::string&>().empty()) return;
  TypedText t = text_of(ctx, text->get<std::string>(), n);
  t.session_id = session;
  if (auto at = b.find("createdAt"); at != b.end()) t.timestamp_unix = json_time(*at);
  out.texts.push_back(std::move(t));
}

FileTexts vscdb_texts(sqlite3* db, const FileContext& ctx, bool& any_table) {
  FileTexts out;
  std::uint64_t n = 0;
  // Once the per-file cap is reached, later rows are still counted in n but are no longer parsed.
  auto full = [&] { return out.texts.size() >= MAX_TEXTS_PER_FILE; };
  any_table |= each_row(db, "SELECT key, value FROM cursorDiskKV WHERE key LIKE 'bubbleId:%' OR key LIKE 'composerData:%'",
                        [&](sqlite3_stmt* s) {
                          // n counts every row returned, including skipped ones, so a text's
                          // number is its row's position in the query.
                          ++n;
                          if (full()) return;
                          const std::string key = column_bytes(s, 0);
                          const std::string value = column_bytes(s, 1);
                          // The model's bubbles (compact JSON, "type":2) are passed over unparsed.
                          if (key.starts_with("bubbleId:") && value.find("\"type\":1") == std::string::npos) return;
                          const J v = J::parse(sanitize_utf8(value), nullptr, false);
                          if (v.is_discarded()) {
                            ++out.damaged;
                            return;
                          }
                          if (key.starts_with("bubbleId:")) {
                            // The session is the text between "bubbleId:" and the next colon, so
                            // "bubbleId:abc:def" gives "abc".
                            const std::string rest = key.substr(9);
                            add_bubble(v, ctx, sanitize_utf8(rest.substr(0, rest.find(':'))), n, out);
                          } else if (auto conv = v.find("conversation"); v.is_object() && conv != v.end() && conv->is_array()) {
                            // The rest of the key after "composerData:" is the session, and every
                            // bubble in its conversation array shares that row's n.
                            const std::string session = sanitize_utf8(key.substr(13));
                            for (const J& b : *conv) add_bubble(b, ctx, session, n, out);
                          }
                        });
  // This row holds a JSON array of prompts; all of its entries are numbered with the same n.
  any_table |= each_row(db, "SELECT value FROM ItemTable WHERE key = 'aiService.prompts'", [&](sqlite3_stmt* s) {
    ++n;
    const J v = J::parse(sanitize_utf8(column_bytes(s, 0)), nullptr, false);
    // A value that is not an array counts as one damaged entry.
    if (!v.is_array()) {
      ++out.damaged;
      return;
    }
    for (const J& p : v) {
      if (full()) return;
      if (auto t = p.find("text"); p.is_object() && t != p.end() && t->is_string())
        out.texts.push_back(text_of(ctx, t->get<std::string>(), n));
    }
  });
  return out;
}

FileTexts llm_texts(sqlite3* db, const FileContext& ctx, bool& any_table) {
  FileTexts out;
  std::uint64_t n = 0;
  // Assigned rather than OR-ed because there is only one statement; ordering by rowid makes n
  // follow insertion order.
  any_table = each_row(db, "SELECT prompt, datetime_utc, conversation_id FROM responses ORDER BY rowid",
                       [&](sqlite3_stmt* s) {
                         ++n;
                         if (out.texts.size() >= MAX_TEXTS_PER_FILE) return;
                         const std::string prompt = column_bytes(s, 0);
                         // Rows with an empty or NULL prompt are skipped but still advance n.
                         if (prompt.empty()) return;
                         TypedText t = text_of(ctx, prompt, n);
                         t.timestamp_unix = parse_iso_time(column_bytes(s, 1));
                         const std::string conv = column_bytes(s, 2);
                         if (!conv.empty()) t.session_id = sanitize_utf8(conv);
                         out.texts.push_back(std::move(t));
                       });
  return out;
}

}  // namespace

// Works on a Snapshot limited by the deadline and MAX_DATABASE_BYTES, and the snapshot's own error
// becomes the failure message.
Result<FileTexts> read_database_texts(Reader reader, const fs::path& file, const FileContext& context,
                                      Deadline deadline) {
  Snapshot snap(file, INVENTORY_PREFIX, INVENTORY_FALLBACK, SnapshotLimits{deadline, MAX_DATABASE_BYTES});
  if (!snap.ok()) return failure(snap.error());
  bool any_table = false;
  FileTexts found = reader == Reader::LlmLogs ? llm_texts(snap.db(), context, any_table)
                                              : vscdb_texts(snap.db(), context, any_table);
  // When no query could be prepared, counting sqlite_master separates a readable database that
  // lacks these tables, which gives an empty result, from a file SQLite cannot read, which fails
  // with SQLite's message.
  if (!any_table) {
    // Either not a database at all, or one without the tables this reader knows.
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(snap.db(), "SELECT count(*) FROM sqlite_master", -1, &stmt, nullptr);
    // If preparing succeeds, why stays empty unless the step then fails.
    std::string why = rc == SQLITE_OK ? "" : sqlite3_errmsg(snap.db());
    if (rc == SQLITE_OK && sqlite3_step(stmt) != SQLITE_ROW) why = sqlite3_errmsg(snap.db());
    sqlite3_finalize(stmt);
    if (!why.empty()) return failure(why);
  }
  return found;
}

FileContext context_for(const AiToolInfo& row, Reader reader, const fs::path& file) {
  FileContext c;
  c.tool = row.key;
  c.file = sanitize_utf8(file.native());
  c.emoji = row.icon;
  // Shell and REPL history files are named by their reader alone, for example "zsh_history" and
  // "zsh history", whichever row lists them.
  if (row.kind == Kind::HomeFiles) {
    c.source = std::string(suffix(reader)) + "_history";
    c.label = std::string(suffix(reader)) + " history";
    return c;
  }
  // Other rows are named by key and suffix, for example "<key>_session".
  c.source = std::string(row.key) + "_" + std::string(suffix(reader));
  c.label = finding_label(row);
  if (reader == Reader::AgentHistory) {
    // .../globalStorage/<extension>/tasks/<id>/api_conversation_history.json
    const fs::path extension = file.parent_path().parent_path().parent_path().filename();
    c.label += " · " + sanitize_utf8(extension.native());
  }
  return c;
}

std::vector<SourceFile> source_files(const std::vector<AiToolInfo>& rows, Deadline deadline,
                                     std::vector<std::string>& warnings) {
  std::vector<SourceFile> out;
  std::set<fs::path> seen;
  // Paths are compared as they are written, so the first row and reader to add a path keep it.
  auto add = [&](const AiToolInfo& row, Reader reader, fs::path path, std::optional<std::string> project) {
    // A file met twice (HISTFILE naming ~/.bash_history, a pattern overlapping another) is read once, by the first.
    if (!seen.insert(path).second) return;
    out.push_back(SourceFile{&row, reader, std::move(path), std::move(project)});
  };
  // The patterns of all ProjectFiles rows are collected so that find_project_files runs only once
  // for all of them.
  std::vector<std::string> names;
  for (const AiToolInfo& row : rows)
    if (row.kind == Kind::ProjectFiles)
      for (const PromptSource& src : row.prompts) names.emplace_back(src.pattern);
  const std::vector<fs::path> project_hits =
      names.empty() ? std::vector<fs::path>() : find_project_files(names, deadline);

  for (const AiToolInfo& row : rows) {
    if (row.kind == Kind::BrowserStores) continue;
    if (row.kind == Kind::ProjectFiles) {
      for (const PromptSource& src : row.prompts)
        for (const fs::path& hit : project_hits)
          if (hit.filename() == src.pattern) add(row, src.reader, hit, sanitize_utf8(hit.parent_path().native()));
      continue;
    }
    if (row.kind == Kind::HomeFiles) {
      for (const PromptSource& src : row.prompts) {
        // The folder named by the environment variable is added before the home pattern, so when
        // both lead to the same path, the entry from the variable is kept.
        if (src.env != nullptr)
          if (auto own = platform::env_folder(src.env)) add(row, src.reader, *own, std::nullopt);
        if (auto p = home_file(src.pattern); p && path_exists(*p))
          add(row, src.reader, *p, std::nullopt);
      }
      continue;
    }
    // The tool's own folder comes first, then each also_read location; folders that are missing
    // are skipped below.
    std::vector<fs::path> folders;
    if (auto f = tool_folder(row)) folders.push_back(*f);
    for (const auto& other : row.also_read)
      if (auto f = platform::location(other)) folders.push_back(*f);
    for (const fs::path& folder : folders) {
      if (!is_folder(folder)) continue;
      for (const PromptSource& src : row.prompts) {
        std::vector<fs::path> matched = match_files(folder, src.pattern, deadline);
        // Reaching exactly the cap also raises the warning, because match_files cannot tell that
        // case apart from more files existing.
        if (matched.size() >= MAX_FILES_PER_PATTERN)
          warnings.push_back(std::string(tool_label(row)) + " " + shown(folder / src.pattern) + ": read only the first " +
                             std::to_string(MAX_FILES_PER_PATTERN) + " files");
        for (fs::path& p : matched) {
          // Only workspaceStorage patterns get a project, taken from the workspace.json beside the
          // store.
          auto project = src.pattern.find("workspaceStorage/") != std::string_view::npos ? workspace_folder(p)
                                                                                         : std::nullopt;
          add(row, src.reader, std::move(p), std::move(project));
        }
      }
    }
  }
  return out;
}

// read stays false only when the deadline has already passed before the file is started, which the
// caller treats as an incomplete scan; later problems become warnings prefixed with the tool and
// path.
FileRead read_source_file(const SourceFile& file, Deadline deadline, TextsFor purpose) {
  FileRead r;
  FileContext ctx = context_for(*file.row, file.reader, file.path);
  ctx.project = file.project;
  const std::string where = std::string(tool_label(*file.row)) + " " + shown(file.path) + ": ";
  if (passed(deadline)) return r;
  r.read = true;
  if (is_database(file.reader)) {
    auto found = read_database_texts(file.reader, file.path, ctx, deadline);
    if (!found) {
      r.warning = where + found.error;
      return r;
    }
    r.found = std::move(found.value);
  } else {
    auto bytes = read_bounded(file.path, line_based(file.reader), deadline);
    if (!bytes) {
      r.warning = where + bytes.error;
      return r;
    }
    r.found = read_texts(file.reader, bytes.value.data, ctx, purpose);
    // A tail read still yields texts but warns how much of the file was read, for example "read
    // the newest 52 MB of 120 MB".
    if (bytes.value.tail)
      r.warning = where + "read the newest " + megabytes(MAX_SOURCE_BYTES) + " of " + megabytes(bytes.value.size);
  }
  if (r.found.damaged > 0) {
    const std::string note = std::to_string(r.found.damaged) + (r.found.damaged == 1 ? " damaged entry" : " damaged entries") +
                             " skipped";
    // Notes are joined onto an earlier warning with "; ", so one file gives at most one warning
    // line.
    r.warning = r.warning ? *r.warning + "; " + note : where + note;
  }
  // Reaching the cap exactly also counts as stopped, because the readers cannot tell that case
  // from there being more texts.
  if (r.found.texts.size() >= MAX_TEXTS_PER_FILE) {
    const std::string note = "stopped at " + std::to_string(MAX_TEXTS_PER_FILE) + " texts";
    r.warning = r.warning ? *r.warning + "; " + note : where + note;
  }
  return r;
}

TypedTexts read_typed_texts(Deadline deadline, TextsFor purpose) {
  const std::vector<AiToolInfo> rows = tool_rows();
  TypedTexts out;
  std::vector<SourceFile> files = source_files(rows, deadline, out.warnings);
  // The only warnings source_files gives are for full per-pattern caps, so any warning means files
  // may have been left out.
  if (!out.warnings.empty()) out.complete = false;
  if (purpose == TextsFor::Prompts)
    std::erase_if(files, [](const SourceFile& f) { return f.reader == Reader::KeyFile; });
  std::vector<FileRead> reads(files.size());
  // Each call writes only its own slot in reads, and the results are merged afterward in the order
  // of files.
  run_spread(files.size(), [&](std::size_t i) { reads[i] = read_source_file(files[i], deadline, purpose); });
  for (FileRead& r : reads) {
    if (!r.read) {
      out.complete = false;
      continue;
    }
    ++out.files_read;
    if (r.warning) out.warnings.push_back(std::move(*r.warning));
    for (TypedText& t : r.found.texts) {
      // Past the global cap, the rest of this file's texts are dropped, but later files still
      // count as read and their warnings are kept.
      if (out.texts.size() >= MAX_TEXTS) {
        out.complete = false;
        break;
      }
      out.texts.push_back(std::move(t));
    }
  }
  // Checked once more at the end, because a read that ran out of time may have returned partial
  // texts without any other sign.
  if (passed(deadline)) out.complete = false;
  return out;
}

}  // namespace cw::ai_tools
