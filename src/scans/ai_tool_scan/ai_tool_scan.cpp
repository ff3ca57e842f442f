// The AI tool inventory. Metadata only: folders are listed and file status is
// read; no file is opened and nothing is written.
#include "scans/ai_tool_scan/ai_tool_scan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "ai_tools/caches.h"
#include "ai_tools/project_files.h"
#include "ai_tools/tools.h"
#include "ai_tools/typed_texts.h"
#include "ai_tools/walks.h"
#include "base/dir_walk.h"
#include "base/files.h"
#include "base/platform.h"
#include "base/text.h"

namespace cw::ai_tool_scan {

namespace fs = std::filesystem;
using ai_tools::AI_INDEXEDDB_MARKERS;
using ai_tools::AiToolInfo;
using ai_tools::count_jsonl;
using ai_tools::folder_figures;
using ai_tools::folder_figures_of;
using ai_tools::FolderFigures;

namespace {

constexpr std::string_view kTitle = "AI conversation caches";
constexpr std::string_view kDataDirResource = "App data dir";

std::optional<std::int64_t> as_unix(std::optional<std::uint64_t> t) {
  if (!t) return std::nullopt;
  return static_cast<std::int64_t>(*t);
}

AiTool empty_row(const AiToolInfo& info) {
  AiTool t;
  t.key = info.key;
  t.label = ai_tools::tool_label(info);
  t.icon = info.icon;
  t.keeps = info.keeps;
  if (!info.cloud_url.empty()) t.cloud = CloudPage{std::string(info.cloud_host), std::string(info.cloud_url)};
  return t;
}

// The listing walks have no deadline of their own; this bounds the pattern count.
ai_tools::Deadline listing_deadline() { return std::chrono::steady_clock::now() + std::chrono::seconds(5); }

// A tool's application-data folder.
AiTool folder_row(const AiToolInfo& info, const std::optional<fs::path>& folder, const EventBus& events) {
  if (folder)
    emit_progress(events, active_resource(stage::AI_HISTORY, std::string(info.label), std::string(kDataDirResource)));
  AiTool t = empty_row(info);
  if (!folder || !path_exists(*folder)) return t;
  t.installed = true;
  t.data_path = utf8_path(*folder);
  const FolderFigures figures = folder_figures(*folder);
  t.disk_bytes = figures.bytes;
  t.last_active_unix = as_unix(figures.newest);
  if (info.counting == ai_tools::Counting::JsonlBelow) {
    // One JSON-lines file per conversation, kept under the named folder when present.
    const fs::path below = *folder / info.conversations;
    t.conversation_count = count_jsonl(!info.conversations.empty() && path_exists(below) ? below : *folder);
  } else if (info.counting == ai_tools::Counting::Matching) {
    t.conversation_count = ai_tools::match_files(*folder, info.conversations, listing_deadline()).size();
  }
  if (const auto storage = ai_tools::tool_storage(info))
    t.notes.push_back("Copilot chat storage: " + sanitize_utf8(storage->native()));
  return t;
}

bool names_ai_site(std::string_view lower_name) {
  for (std::string_view marker : AI_INDEXEDDB_MARKERS)
    if (lower_name.find(marker) != std::string_view::npos) return true;
  return false;
}

// Tool files inside the user's projects (Aider's), found by the bounded home
// walk, with the tool's own folder when it has one.
AiTool project_row(const AiToolInfo& info, const EventBus& events) {
  const auto folder = ai_tools::tool_folder(info);
  AiTool t = folder && path_exists(*folder) ? folder_row(info, folder, events) : empty_row(info);
  std::vector<std::string> names;
  for (const auto& src : info.prompts) names.emplace_back(src.pattern);
  std::uint64_t projects = 0;
  // The inventory runs on the interface's thread: its walk gets a shorter
  // time than the prompt scan's.
  const auto walk_until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  for (const fs::path& file : ai_tools::find_project_files(names, walk_until)) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    t.installed = true;
    if (!t.data_path) t.data_path = utf8_path(file.parent_path());
    t.disk_bytes += static_cast<std::uint64_t>(st.st_size);
    const std::int64_t m = st.st_mtim.tv_sec;
    if (!t.last_active_unix || m > *t.last_active_unix) t.last_active_unix = m;
    if (file.filename() == info.conversations) {
      ++t.conversation_count;
      ++projects;
    }
  }
  if (projects > 0) t.notes.push_back("chat logs in " + std::to_string(projects) + (projects == 1 ? " project" : " projects"));
  return t;
}

// The IndexedDB stores that AI web sites left in Chrome's default profile.
AiTool browser_row(const AiToolInfo& info) {
  AiTool t = empty_row(info);
  const auto idb = ai_tools::tool_folder(info);
  if (!idb) return t;
  const int fd = dir_walk::open_root(*idb);
  if (fd < 0) return t;
  dir_walk::Listing listing;
  const bool listed = listing.read(fd);
  std::vector<std::string> names;
  std::uint64_t bytes = 0;
  std::optional<std::uint64_t> newest;
  if (listed) {
    for (const auto entry : listing) {
      std::string lower = lower_full(sanitize_utf8(entry.name));
      if (!names_ai_site(lower)) continue;
      // A store is walked like any folder below the data folder: a link is not followed.
      const FolderFigures f = folder_figures_of(dir_walk::open_child(fd, entry.name));
      bytes += f.bytes;
      if (f.newest && (!newest || *f.newest > *newest)) newest = f.newest;
      names.push_back(std::move(lower));
    }
  }
  ::close(fd);
  if (names.empty()) return t;
  t.installed = true;
  t.data_path = utf8_path(*idb);
  t.disk_bytes = bytes;
  t.conversation_count = names.size();
  t.last_active_unix = as_unix(newest);
  std::string note = std::to_string(names.size()) + " AI-tool IndexedDB stores: ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) note += ", ";
    note += names[i];
  }
  t.notes.push_back(std::move(note));
  return t;
}

}  // namespace

Json to_json(const AiTool& t) {
  Json j = Json::object();
  j["key"] = t.key;
  j["label"] = t.label;
  j["icon"] = t.icon;
  j["installed"] = t.installed;
  j["data_path"] = opt_json(t.data_path);
  j["disk_bytes"] = t.disk_bytes;
  j["conversation_count"] = t.conversation_count;
  j["last_active_unix"] = opt_json(t.last_active_unix);
  j["notes"] = t.notes;
  j["keeps"] = t.keeps;
  if (t.cloud) {
    Json c = Json::object();
    c["host"] = t.cloud->host;
    c["url"] = t.cloud->url;
    j["cloud"] = std::move(c);
  } else {
    j["cloud"] = nullptr;
  }
  return j;
}

Json to_json(const AiHistoryScan& s) {
  Json j = Json::object();
  j["tools"] = records_json(s.tools);
  j["total_disk_bytes"] = s.total_disk_bytes;
  j["total_conversations"] = s.total_conversations;
  j["installed_count"] = s.installed_count;
  j["layout"] = s.layout;
  j["cache_kinds"] = s.cache_kinds;
  j["cache_folders"] = records_json(s.cache_folders);
  return j;
}

AiHistoryScan scan_ai_history(const EventBus& events) {
  emit_progress(events, started(stage::AI_HISTORY, std::string(kTitle)));

  AiHistoryScan scan;
  scan.layout = std::string(platform::active_layout().name);
  scan.cache_kinds = ai_tools::cache_kinds();
  scan.cache_folders = ai_tools::cache_folders();
  for (const AiToolInfo& row : ai_tools::tool_rows()) {
    switch (row.kind) {
      case ai_tools::Kind::DataFolder: scan.tools.push_back(folder_row(row, ai_tools::tool_folder(row), events)); break;
      case ai_tools::Kind::BrowserStores: scan.tools.push_back(browser_row(row)); break;
      case ai_tools::Kind::ProjectFiles: scan.tools.push_back(project_row(row, events)); break;
      case ai_tools::Kind::HomeFiles: break;  // shell histories: read by the prompt scan only
    }
  }

  for (const AiTool& t : scan.tools) {
    scan.total_disk_bytes += t.disk_bytes;
    scan.total_conversations += t.conversation_count;
    if (t.installed) ++scan.installed_count;
  }

  Counts counts;
  counts.files = scan.total_conversations;
  emit_progress(events, active_counts(stage::AI_HISTORY, counts));
  emit_progress(events, done(stage::AI_HISTORY));
  return scan;
}

}  // namespace cw::ai_tool_scan
