// The AI desktop apps' own sources of the prompt scan: the ChatGPT app's
// encrypted conversation cache (counted, never read), the Claude app's
// IndexedDB, the apps' cache and WebKit folders and their folders in the
// per-user system cache. Reads only.
// Format: docs/formats.md, "AI tools' folders (the inventory's walks)".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "scans/prompt_scan/ai_prompt.h"

namespace cw::prompt_scan {

inline constexpr std::string_view DEVICE_CACHE_CATEGORY = "DEVICE CACHE";

// Counts the ChatGPT app's encrypted conversation files and, when there are
// any, appends the one summary finding. Runs whatever the deadline.
void add_chatgpt_cache_summary(AiPromptScan& scan);

// The Claude desktop app's IndexedDB LevelDB files.
void scan_claude_indexeddb(AiPromptScan& scan, Deadline deadline);

// The apps' cache and WebKit folders, then (only when all of those ran) the
// apps' folders in the per-user system cache; each only while the step gate
// is open.
void scan_app_folders(AiPromptScan& scan, Deadline deadline);

}  // namespace cw::prompt_scan
