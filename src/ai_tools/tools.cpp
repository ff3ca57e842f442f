#include "ai_tools/tools.h"

#include "base/files.h"

namespace cw::ai_tools {

using platform::Loc;

const std::array<AiToolInfo, 6> AI_TOOLS = {{
    {"claude_code", "Claude Code (CLI)", "🤖", Loc::ClaudeCodeDir, {}, {}, {}, {}},
    {"claude_desktop", "Claude Desktop", "💬", Loc::ClaudeDesktopDir, {}, {}, {}, {}},
    {"chatgpt", "ChatGPT Desktop", "💭", Loc::ChatGptDir, Loc::ChatGptContainerDir, {}, {}, {}},
    {"cursor", "Cursor IDE", "📝", Loc::CursorDir, {}, {}, {}, {}},
    {"vscode_copilot", "VS Code (Copilot)", "📘", Loc::VsCodeDir, {}, Loc::VsCodiumDir, Loc::VsCodeCopilotStorage,
     Loc::VsCodiumCopilotStorage},
    {"browser_ai_cache", "Browser-cached AI sites", "🌐", Loc::ChromeIndexedDb, {}, {}, {}, {}},
}};

const std::array<std::string_view, 6> AI_INDEXEDDB_MARKERS = {"claude",     "openai",     "anthropic",
                                                              "gemini",     "perplexity", "chatgpt"};

std::optional<std::filesystem::path> tool_folder(const AiToolInfo& tool) {
  if (tool.open_build) {
    auto own = platform::location(tool.folder);
    if (own && path_exists(*own)) return own;
    auto open = platform::location(*tool.open_build);
    if (open && path_exists(*open)) return open;
    return own;
  }
  if (!tool.other_folder) return platform::location(tool.folder);
  for (Loc loc : {tool.folder, *tool.other_folder}) {
    auto p = platform::location(loc);
    if (p && path_exists(*p)) return p;
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> tool_storage(const AiToolInfo& tool) {
  const auto folder = tool_folder(tool);
  if (!folder) return std::nullopt;
  const bool first = platform::location(tool.folder) == folder;
  const std::optional<Loc> storage = first ? tool.storage : tool.open_build_storage;
  if (!storage) return std::nullopt;
  auto p = platform::location(*storage);
  if (p && path_exists(*p)) return p;
  return std::nullopt;
}

}  // namespace cw::ai_tools
