// The AI-tool scan: which AI desktop tools left data in the home folder,
// how much, how many conversations and how recently. Reads folder listings
// and file status only; never opens a file's contents and never writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai_tools/caches.h"
#include "base/json.h"
#include "base/scan_progress.h"

namespace cw::ai_tool_scan {

// An AI service's own page for managing or deleting its conversations.
struct CloudPage {
  std::string host;
  std::string url;
};

struct AiTool {
  std::string key;
  std::string label;
  std::string icon;
  bool installed = false;
  std::optional<std::string> data_path;  // only when installed and valid UTF-8
  std::uint64_t disk_bytes = 0;
  std::uint64_t conversation_count = 0;
  std::optional<std::int64_t> last_active_unix;
  std::vector<std::string> notes;
  // Where the conversations live, as the page's badge says it ("local",
  // "cloud-cache", "cloud-only", "encrypted"), and the service's page.
  std::string keeps;
  std::optional<CloudPage> cloud;
};

struct AiHistoryScan {
  std::vector<AiTool> tools;  // one per catalog row (ai_tools::tool_rows) but the shell histories, in catalog order
  std::uint64_t total_disk_bytes = 0;
  std::uint64_t total_conversations = 0;
  std::uint32_t installed_count = 0;
  // The active layout's name ("macos", "linux") and the kinds of cache
  // folder a clear empties on it (ai_tools::cache_kinds), so that the page
  // names what this machine holds.
  std::string layout;
  std::vector<std::string> cache_kinds;
  // Each folder the clear empties, with its kind and why that is safe.
  std::vector<ai_tools::CacheFolder> cache_folders;
};

Json to_json(const AiTool& t);
Json to_json(const AiHistoryScan& s);

// Builds the inventory, announcing each tool folder on the "ai_history" stage.
// Never fails: unreadable folders leave their rows empty.
AiHistoryScan scan_ai_history(const EventBus& events);

}  // namespace cw::ai_tool_scan
