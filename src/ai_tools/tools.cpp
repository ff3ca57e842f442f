/*
 * Holds the built-in catalog of AI tool rows, built from constexpr tables of prompt sources and
 * home-relative places, plus a mutex-guarded list of extra rows that ScopedToolRow pushes and
 * pops. tool_rows copies the built-in rows and then the extras under the lock, and tool_row and
 * row_cache_paths read the catalog through that copy. tool_folder resolves a row to one folder on
 * the active layout: the row's variable first, then the home for HomeFiles rows, then whichever of
 * the row's places exists. tool_storage then picks the extension storage that belongs to the
 * folder tool_folder chose.
 */
#include "ai_tools/tools.h"

#include <algorithm>
#include <mutex>

#include "base/files.h"

namespace cw::ai_tools {

using platform::Place;
using R = Reader;

namespace {

// Patterns are relative to the tool's folder; the KeyFile entries are read whole by the secret
// detectors and never yield prompts.
constexpr PromptSource CLAUDE_CODE_PROMPTS[] = {
    {R::ClaudeHistory, "history.jsonl"},
    {R::ClaudeTranscript, "projects/*/*.jsonl"},
    {R::KeyFile, ".credentials.json"},
    {R::KeyFile, "settings.json"},
};
// The editors' chat stores, the same in VS Code, its open and preview builds and Cursor.
constexpr PromptSource EDITOR_CHAT_PROMPTS[] = {
    {R::CopilotChat, "User/workspaceStorage/*/chatSessions/*.json"},
    {R::CopilotChat, "User/workspaceStorage/*/chatSessions/*.jsonl"},
    {R::CopilotChat, "User/globalStorage/emptyWindowChatSessions/*.json"},
    {R::CopilotChat, "User/globalStorage/emptyWindowChatSessions/*.jsonl"},
    {R::AgentHistory, "User/globalStorage/*/tasks/*/api_conversation_history.json"},
    {R::KeyFile, "User/settings.json"},
};
// Cursor's list matches the editor chat list but adds its state.vscdb databases, which are read as
// databases, and leaves out the empty-window chat sessions.
constexpr PromptSource CURSOR_PROMPTS[] = {
    {R::VscdbState, "User/globalStorage/state.vscdb"},
    {R::VscdbState, "User/workspaceStorage/*/state.vscdb"},
    {R::CopilotChat, "User/workspaceStorage/*/chatSessions/*.json"},
    {R::CopilotChat, "User/workspaceStorage/*/chatSessions/*.jsonl"},
    {R::AgentHistory, "User/globalStorage/*/tasks/*/api_conversation_history.json"},
    {R::KeyFile, "User/settings.json"},
};
// VSCode's also_read list; VSCodium is also the row's open_build, so its folder can be both the
// chosen folder and one more folder read.
constexpr Place VSCODE_BUILDS[] = {
    {.on_macos = "Library/Application Support/VSCodium", .on_linux = ".config/VSCodium"},
    {.on_macos = "Library/Application Support/Code - Insiders", .on_linux = ".config/Code - Insiders"},
};
constexpr PromptSource CODEX_PROMPTS[] = {
    {R::CodexHistory, "history.jsonl"},
    {R::CodexRollout, "sessions/*/*/*/rollout-*.jsonl"},
    {R::KeyFile, "auth.json"},
    {R::KeyFile, "config.toml"},
};
constexpr PromptSource GEMINI_PROMPTS[] = {
    {R::GeminiLog, "tmp/*/logs.json"},
    {R::GeminiChat, "tmp/*/chats/session-*.json"},
    {R::KeyFile, ".env"},
    {R::KeyFile, "settings.json"},
};
constexpr PromptSource AIDER_PROMPTS[] = {
    {R::AiderChat, ".aider.chat.history.md"},
    {R::AiderInput, ".aider.input.history"},
};
constexpr PromptSource OLLAMA_PROMPTS[] = {{R::LineHistory, "history"}};
constexpr PromptSource LLM_PROMPTS[] = {{R::LlmLogs, "logs.db"}, {R::KeyFile, "keys.json"}};
constexpr PromptSource JAN_PROMPTS[] = {{R::JanMessages, "threads/*/messages.jsonl"}};
constexpr PromptSource LM_STUDIO_PROMPTS[] = {
    {R::LmStudioChat, "conversations/*.conversation.json"},
    {R::LmStudioChat, "conversations/*/*.conversation.json"},
};
// Added to the fixed cache table by row_cache_paths, so the cache estimate and clear may empty
// these folders.
constexpr Place LM_STUDIO_CACHES[] = {
    {.on_macos = "", .on_linux = ".config/LM Studio/Cache"},
    {.on_macos = "", .on_linux = ".config/LM Studio/Code Cache"},
    {.on_macos = "", .on_linux = ".config/LM Studio/GPUCache"},
};
constexpr PromptSource CONTINUE_PROMPTS[] = {
    {R::ContinueSession, "sessions/*.json"},
    {R::KeyFile, "config.json"},
    {R::KeyFile, "config.yaml"},
    {R::KeyFile, ".env"},
};
// Paths of the home folder (XDG_DATA_HOME moves fish's); HISTFILE names the
// running shell's file, whose lines the zsh reader understands in either shell's form.
constexpr PromptSource SHELL_PROMPTS[] = {
    {R::BashHistory, ".bash_history"},
    {R::ZshHistory, ".zsh_history", "HISTFILE"},
    {R::FishHistory, ".local/share/fish/fish_history"},
    {R::PythonHistory, ".python_history", "PYTHON_HISTORY"},
};

// Order is result order; rows without `prompts` (Claude Desktop, ChatGPT, the browser cache) take
// part in the inventory but give the prompt scan nothing. The shell row has no folder, because
// tool_folder returns the home for HomeFiles.
const AiToolInfo BUILTIN[] = {
    {.key = "claude_code", .label = "Claude Code (CLI)", .icon = "🤖", .folder = Place{.on_macos = ".claude", .on_linux = ".claude"},
     .env = "CLAUDE_CONFIG_DIR", .prompts = CLAUDE_CODE_PROMPTS, .counting = Counting::JsonlBelow,
     .conversations = "projects"},
    {.key = "claude_desktop", .label = "Claude Desktop", .icon = "💬", .folder = Place{.on_macos = "Library/Application Support/Claude", .on_linux = ".config/Claude"},
     .keeps = "cloud-cache", .cloud_host = "claude.ai", .cloud_url = "https://claude.ai/recents",
     .finding_label_macos = "Claude (Mac app)", .finding_label_linux = "Claude desktop"},
    {.key = "chatgpt", .label = "ChatGPT Desktop", .icon = "💭", .folder = Place{.on_macos = "Library/Application Support/ChatGPT", .on_linux = ""},
     .other_folder = Place{.on_macos = "Library/Containers/com.openai.chat/Data/Library/Application Support/ChatGPT", .on_linux = ""}, .keeps = "encrypted", .cloud_host = "chatgpt.com",
     .cloud_url = "https://chatgpt.com/#settings/DataControls", .finding_label_macos = "ChatGPT (Mac app)",
     .finding_label_linux = "ChatGPT desktop"},
    {.key = "cursor", .label = "Cursor IDE", .icon = "📝", .folder = Place{.on_macos = "Library/Application Support/Cursor", .on_linux = ".config/Cursor"}, .prompts = CURSOR_PROMPTS,
     .keeps = "cloud-cache", .cloud_host = "cursor.com", .cloud_url = "https://cursor.com/settings"},
    {.key = "vscode_copilot", .label = "VS Code (Copilot)", .icon = "📘", .folder = Place{.on_macos = "Library/Application Support/Code", .on_linux = ".config/Code"},
     .open_build = Place{.on_macos = "Library/Application Support/VSCodium", .on_linux = ".config/VSCodium"}, .storage = Place{.on_macos = "Library/Application Support/Code/User/globalStorage/github.copilot-chat", .on_linux = ".config/Code/User/globalStorage/github.copilot-chat"},
     .open_build_storage = Place{.on_macos = "Library/Application Support/VSCodium/User/globalStorage/github.copilot-chat", .on_linux = ".config/VSCodium/User/globalStorage/github.copilot-chat"}, .prompts = EDITOR_CHAT_PROMPTS, .keeps = "cloud-only",
     .cloud_host = "github.com", .cloud_url = "https://github.com/settings/copilot", .also_read = VSCODE_BUILDS},
    {.key = "browser_ai_cache", .label = "Browser-cached AI sites", .icon = "🌐", .folder = Place{.on_macos = "Library/Application Support/Google/Chrome/Default/IndexedDB", .on_linux = ".config/google-chrome/Default/IndexedDB"},
     .kind = Kind::BrowserStores, .keeps = "cloud-cache"},
    {.key = "codex_cli", .label = "Codex CLI", .icon = "⌨️", .folder = Place{.on_macos = ".codex", .on_linux = ".codex"},
     .env = "CODEX_HOME", .prompts = CODEX_PROMPTS, .counting = Counting::Matching,
     .conversations = "sessions/*/*/*/rollout-*.jsonl"},
    {.key = "gemini_cli", .label = "Gemini CLI", .icon = "✨", .folder = Place{.on_macos = ".gemini", .on_linux = ".gemini"},
     .prompts = GEMINI_PROMPTS, .counting = Counting::Matching, .conversations = "tmp/*/chats/session-*.json"},
    {.key = "aider", .label = "Aider", .icon = "🛠️", .folder = Place{.on_macos = ".aider", .on_linux = ".aider"},
     .prompts = AIDER_PROMPTS, .counting = Counting::Matching, .conversations = ".aider.chat.history.md",
     .kind = Kind::ProjectFiles},
    {.key = "ollama", .label = "Ollama", .icon = "🦙", .folder = Place{.on_macos = ".ollama", .on_linux = ".ollama"},
     .prompts = OLLAMA_PROMPTS},
    {.key = "llm_cli", .label = "llm (command line)", .icon = "🔧",
     .folder = Place{.on_macos = "Library/Application Support/io.datasette.llm", .on_linux = ".config/io.datasette.llm"},
     .env = "LLM_USER_PATH", .prompts = LLM_PROMPTS},
    {.key = "jan", .label = "Jan", .icon = "👋",
     .folder = Place{.on_macos = "Library/Application Support/Jan/data", .on_linux = ".config/Jan/data"}, .prompts = JAN_PROMPTS,
     .counting = Counting::Matching, .conversations = "threads/*/messages.jsonl"},
    {.key = "lm_studio", .label = "LM Studio", .icon = "🧪",
     .folder = Place{.on_macos = ".lmstudio", .on_linux = ".lmstudio"}, .prompts = LM_STUDIO_PROMPTS, .counting = Counting::Matching,
     .conversations = "conversations/*.conversation.json", .caches = LM_STUDIO_CACHES},
    {.key = "continue", .label = "Continue", .icon = "⏩", .folder = Place{.on_macos = ".continue", .on_linux = ".continue"},
     .env = "CONTINUE_GLOBAL_DIR", .prompts = CONTINUE_PROMPTS, .counting = Counting::Matching,
     .conversations = "sessions/*-*.json"},
    {.key = "shell_history", .label = "Shell histories", .icon = "🐚", .folder = {}, .prompts = SHELL_PROMPTS,
     .kind = Kind::HomeFiles},
};

// Guards g_extra_rows; BUILTIN is never written, so reading it needs no lock.
std::mutex g_rows_mutex;
std::vector<AiToolInfo> g_extra_rows;

}  // namespace

// A view of the static array, valid for the whole run; test rows are not included.
std::span<const AiToolInfo> builtin_tools() { return BUILTIN; }

// Returns a copy, so callers keep a stable snapshot even while a ScopedToolRow is added or
// removed; the lock is held only while the extras are appended after the built-in rows.
std::vector<AiToolInfo> tool_rows() {
  std::vector<AiToolInfo> out(std::begin(BUILTIN), std::end(BUILTIN));
  std::lock_guard lock(g_rows_mutex);
  out.insert(out.end(), g_extra_rows.begin(), g_extra_rows.end());
  return out;
}

// Appends a copy of `row`, which appears in every tool_rows call from then on.
ScopedToolRow::ScopedToolRow(const AiToolInfo& row) {
  std::lock_guard lock(g_rows_mutex);
  g_extra_rows.push_back(row);
}

// Removes the last extra row, which is this object's row only when ScopedToolRows end in reverse
// order of creation; the empty check keeps a destructor from popping an empty vector.
ScopedToolRow::~ScopedToolRow() {
  std::lock_guard lock(g_rows_mutex);
  if (!g_extra_rows.empty()) g_extra_rows.pop_back();
}

namespace {
// Identity comparison against the macOS layout object; any other active layout is treated as
// Linux.
bool on_mac() { return &platform::active_layout() == &platform::MACOS_LAYOUT; }
}  // namespace

// linux_label replaces label only off macOS and only when the row sets one; no built-in row sets
// it, so they all show `label`.
std::string_view tool_label(const AiToolInfo& tool) {
  return !on_mac() && !tool.linux_label.empty() ? tool.linux_label : tool.label;
}

// For example, claude_desktop on macOS gives "Claude (Mac app)", while cursor, which has no
// finding labels, falls back to tool_label and gives "Cursor IDE".
std::string_view finding_label(const AiToolInfo& tool) {
  const std::string_view own = on_mac() ? tool.finding_label_macos : tool.finding_label_linux;
  return own.empty() ? tool_label(tool) : own;
}

// Linear search over a fresh snapshot; the first match wins, so a test row reusing a built-in key
// is never returned.
std::optional<AiToolInfo> tool_row(std::string_view key) {
  for (const AiToolInfo& row : tool_rows())
    if (row.key == key) return row;
  return std::nullopt;
}

const std::array<std::string_view, 6> AI_INDEXEDDB_MARKERS = {"claude",     "openai",     "anthropic",
                                                              "gemini",     "perplexity", "chatgpt"};

// The env folder wins even for HomeFiles rows, so a set variable moves the shell histories' base
// too.
std::optional<std::filesystem::path> tool_folder(const AiToolInfo& tool) {
  if (auto own = platform::env_folder(tool.env)) return own;
  if (tool.kind == Kind::HomeFiles) return platform::home_dir();
  if (!tool.folder) return std::nullopt;
  // With an open build, the tool's own folder is preferred, then the open build's; when neither
  // exists the own location is still returned. For example, on Linux with only .config/VSCodium
  // present, vscode_copilot resolves there.
  if (tool.open_build) {
    auto own = platform::location(*tool.folder);
    if (own && path_exists(*own)) return own;
    auto open = platform::location(*tool.open_build);
    if (open && path_exists(*open)) return open;
    return own;
  }
  // A single place is returned without checking it exists; only a row with two places needs
  // existence to choose. When neither of two places exists, the result is nothing.
  if (!tool.other_folder) return platform::location(*tool.folder);
  for (const Place& place : {*tool.folder, *tool.other_folder}) {
    auto p = platform::location(place);
    if (p && path_exists(*p)) return p;
  }
  return std::nullopt;
}

// Rows without a folder (HomeFiles) have no storage.
std::optional<std::filesystem::path> tool_storage(const AiToolInfo& tool) {
  if (!tool.folder) return std::nullopt;
  const auto folder = tool_folder(tool);
  if (!folder) return std::nullopt;
  // Compares the folder tool_folder chose with the row's own location. A match selects `storage`;
  // any other choice, such as the open build's folder, selects `open_build_storage`.
  const bool first = platform::location(*tool.folder) == folder;
  const std::optional<Place> storage = first ? tool.storage : tool.open_build_storage;
  if (!storage) return std::nullopt;
  auto p = platform::location(*storage);
  // A storage path that does not exist gives nothing, so the inventory reports only storage
  // actually present.
  if (p && path_exists(*p)) return p;
  return std::nullopt;
}

// Builds a place with the same pattern on both layouts, so the shell rows' home-relative patterns
// resolve the same way on macOS and Linux.
std::optional<std::filesystem::path> home_file(std::string_view pattern) {
  return platform::location(Place{.on_macos = pattern, .on_linux = pattern});
}

// Walks every row's caches in catalog order, test rows included; places that location cannot
// resolve on the active layout are skipped.
std::vector<std::filesystem::path> row_cache_paths() {
  std::vector<std::filesystem::path> out;
  for (const AiToolInfo& row : tool_rows())
    for (const Place& cache : row.caches)
      if (auto p = platform::location(cache)) out.push_back(std::move(*p));
  return out;
}

}  // namespace cw::ai_tools
