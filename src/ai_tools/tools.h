// The AI desktop tools whose data the AI-tool scan looks for: their keys,
// labels and icons, where each keeps its data (layout locations), and the
// names that mark a Chrome IndexedDB store as an AI site's. Reads nothing but
// file status.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>

#include "base/platform.h"

namespace cw::ai_tools {

struct AiToolInfo {
  std::string_view key;
  std::string_view label;
  std::string_view icon;
  // The tool's data folder; ChatGPT's desktop app may keep it in either of two
  // places, the first that exists counts.
  platform::Loc folder;
  std::optional<platform::Loc> other_folder;
  // An open build of the same tool (VSCodium beside VS Code), read when the
  // tool's own folder does not exist.
  std::optional<platform::Loc> open_build;
  // An extension's storage inside the tool's folder and inside the open
  // build's (the Copilot chat extension's): reported by the inventory,
  // never cleared.
  std::optional<platform::Loc> storage;
  std::optional<platform::Loc> open_build_storage;
};

// The six rows of the inventory, in result order. The last one ("browser
// AI cache") is Chrome's IndexedDB folder.
extern const std::array<AiToolInfo, 6> AI_TOOLS;

// The folder to inventory for a tool: its location (the open build's when
// only that one exists); for a tool with two places, the first that exists,
// or nothing when neither does.
std::optional<std::filesystem::path> tool_folder(const AiToolInfo& tool);

// The extension storage that belongs to the folder tool_folder chose, when
// it exists.
std::optional<std::filesystem::path> tool_storage(const AiToolInfo& tool);

// Substrings (lower case) that mark a Chrome IndexedDB store as an AI site's.
extern const std::array<std::string_view, 6> AI_INDEXEDDB_MARKERS;

}  // namespace cw::ai_tools
