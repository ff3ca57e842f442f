#include "ai_tools/tools.h"

#include "base/files.h"

namespace cw::ai_tools {

using platform::Loc;

const std::array<AiToolInfo, 6> AI_TOOLS = {{
    {"claude_code", "Claude Code (CLI)", "🤖", Loc::ClaudeCodeDir, std::nullopt},
    {"claude_desktop", "Claude Desktop", "💬", Loc::ClaudeDesktopDir, std::nullopt},
    {"chatgpt", "ChatGPT Desktop", "💭", Loc::ChatGptDir, Loc::ChatGptContainerDir},
    {"cursor", "Cursor IDE", "📝", Loc::CursorDir, std::nullopt},
    {"vscode_copilot", "VS Code (Copilot)", "📘", Loc::VsCodeDir, std::nullopt},
    {"browser_ai_cache", "Browser-cached AI sites", "🌐", Loc::ChromeIndexedDb, std::nullopt},
}};

const std::array<std::string_view, 6> AI_INDEXEDDB_MARKERS = {"claude",     "openai",     "anthropic",
                                                              "gemini",     "perplexity", "chatgpt"};

std::optional<std::filesystem::path> tool_folder(const AiToolInfo& tool) {
  if (!tool.other_folder) return platform::location(tool.folder);
  for (Loc loc : {tool.folder, *tool.other_folder}) {
    auto p = platform::location(loc);
    if (p && path_exists(*p)) return p;
  }
  return std::nullopt;
}

}  // namespace cw::ai_tools
