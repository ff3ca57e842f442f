// The desktop apps' sources: folders from the layout table, files through the
// bounded reader, the encrypted cache only by name and time.
#include "scans/prompt_scan/local_sources.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>

#include "scans/prompt_scan/ai_sites.h"
#include "scans/prompt_scan/extract.h"
#include "scans/prompt_scan/file_read.h"
#include "ai_tools/caches.h"
#include "ai_tools/tools.h"
#include "base/files.h"
#include "base/text.h"
#include "base/json.h"
#include "base/platform.h"

namespace cw::prompt_scan {

namespace {

// Only folders directly under the app's support folder whose names start with this are searched,
// for files with the extension "data".
constexpr std::string_view CHATGPT_CACHE_FOLDER_PREFIX = "conversations-v3-";
// The desktop apps' findings carry their catalog row's finding label ("Claude
// (Mac app)" on a Mac, "Claude desktop" on Linux).
SourceTag app_tag(std::string_view source, std::string_view row_key, std::string_view emoji) {
  // With no catalog row for row_key, the row key itself becomes the label.
  const auto row = ai_tools::tool_row(row_key);
  return SourceTag{source, row ? ai_tools::finding_label(*row) : row_key, emoji};
}

// An em dash stands in for a date when no file's time could be read.
std::string date_or_dash(const std::optional<std::int64_t>& t) { return t ? utc_date(*t) : std::string("\u2014"); }

}  // namespace

// Files are counted and their times are read with lstat, which does not follow links; no file is
// ever opened. The result is at most one summary finding.
void add_chatgpt_cache_summary(AiPromptScan& scan) {
  const auto root = platform::location(platform::Loc::ChatGptAppSupport);
  if (!root || !is_folder(*root)) return;
  std::uint64_t count = 0;
  std::optional<std::int64_t> oldest;
  std::optional<std::int64_t> newest;
  for (const auto& folder : list_folder(*root)) {
    if (!is_folder(folder)) continue;
    if (!sanitize_utf8(folder.filename().string()).starts_with(CHATGPT_CACHE_FOLDER_PREFIX)) continue;
    for (const auto& file : list_folder(folder)) {
      const std::string name = file.filename().string();
      const auto ext = extension_of(name);
      if (!ext || *ext != "data") continue;
      // A file counts before its lstat, so one whose lstat fails still adds to the count but to
      // neither date; the count can then be above zero with both dates shown as dashes.
      ++count;
      struct stat st{};
      if (::lstat(file.c_str(), &st) != 0) continue;
      const std::int64_t t = st.st_mtim.tv_sec;
      oldest = oldest ? std::min(*oldest, t) : t;
      newest = newest ? std::max(*newest, t) : t;
    }
  }
  if (count == 0) return;
  // The counted files go into total_files_scanned even though none of them is read.
  scan.total_files_scanned += count;
  const SourceTag chatgpt_tag = app_tag("chatgpt_desktop", "chatgpt", "\U0001F4AD");
  AiPrompt p;
  p.source = chatgpt_tag.source;
  p.source_label = chatgpt_tag.label;
  p.source_emoji = chatgpt_tag.emoji;
  p.project = "Encrypted on-disk cache";
  p.prompt = std::to_string(count) + " ChatGPT conversations cached locally on this Mac (encrypted, " +
             date_or_dash(oldest) + " \u2192 " + date_or_dash(newest) +
             "). Contents are unreadable without your account key \u2014 but the files exist and are "
             "recoverable if your device is compromised.";
  // The summary's time is the newest file's modification time, and is empty when no lstat
  // succeeded.
  p.timestamp_unix = newest;
  p.kind = std::string(KIND_CACHE_SUMMARY);
  p.category = DEVICE_CACHE_CATEGORY;
  p.category_emoji = "\U0001F512";
  p.score = 60;
  p.reason = "On-disk encrypted conversation cache \u2014 exists locally, recoverable.";
  scan.flagged.push_back(std::move(p));
}

// Folders are taken newest first, and only those whose lower-cased name contains "claude". The
// gate is checked once per such folder, and the walk ends as soon as the gate is closed before a
// folder or closes inside one.
void scan_claude_indexeddb(AiPromptScan& scan, Deadline deadline) {
  const auto root = platform::location(platform::Loc::ClaudeIndexedDb);
  if (!root || !is_folder(*root)) return;
  const SourceTag claude_tag = app_tag("claude_desktop", "claude_desktop", "\U0001F4AC");
  for (const auto& entry : entries_newest_first(*root)) {
    // Entries that are not the app's stores are passed by whatever the gate.
    if (!is_folder(entry)) continue;
    if (lower_full(sanitize_utf8(entry.filename().string())).find("claude") == std::string::npos) continue;
    // The label is passed so that a closed gate is recorded against this source.
    if (!gate_open(scan, deadline, claude_tag.label)) return;
    if (!scan_leveldb_folder(entry, claude_tag, scan, deadline)) return;
  }
}

void scan_app_folders(AiPromptScan& scan, Deadline deadline) {
  // Without a home folder, no app source and no system-cache source is searched.
  if (!platform::home_dir()) return;
  // Once the gate is closed, every source still to come whose folder exists
  // is noted as cut.
  bool closed = false;
  // The first check passes a const scan, so an open gate records nothing. Once it has failed,
  // closed stays true and the gate is not asked again. Each later source whose folder exists is
  // then recorded under its label through gate_open and skipped.
  auto gate = [&](const std::optional<fs::path>& folder, std::string_view label) {
    if (!closed && gate_open(std::as_const(scan), deadline)) return true;
    closed = true;
    if (folder && is_folder(*folder)) gate_open(scan, deadline, label);
    return false;
  };
  for (const auto& src : APP_SOURCES) {
    const auto folder = platform::location(src.folder);
    if (!gate(folder, app_source_label(src))) continue;
    // An open gate with no folder location for this source simply moves on to the next source.
    if (folder) scan_directory_for_text(*folder, SourceTag{src.source, app_source_label(src), src.emoji}, scan, deadline);
  }
  const auto cache = ai_tools::user_system_cache();
  if (!cache) return;
  // Entry i of SYSTEM_CACHE_SOURCES names the source for folder i of SYSTEM_CACHE_FOLDERS; the two
  // are paired only by index.
  for (std::size_t i = 0; i < SYSTEM_CACHE_SOURCES.size(); ++i) {
    const SystemCacheSource& src = SYSTEM_CACHE_SOURCES[i];
    // The path is always present here, so once the gate has closed a cut is recorded whenever this
    // folder exists.
    if (!gate(*cache / ai_tools::SYSTEM_CACHE_FOLDERS[i], src.label)) continue;
    scan_directory_for_text(*cache / ai_tools::SYSTEM_CACHE_FOLDERS[i], SourceTag{src.source, src.label, src.emoji},
                            scan, deadline);
  }
}

}  // namespace cw::prompt_scan
