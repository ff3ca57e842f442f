// The AI-tool catalog: one row per tool with everything the back end and the
// page know about it — key, labels per layout, icon, where the tool keeps its
// data (layout locations, or home-relative paths per layout and the tool's
// own variable), the regenerable cache folders a clear may empty, the files
// its prompts are read from and by which reader, how its conversations are
// counted, and how the page describes its storage. The inventory, the cache
// estimate and clear, the prompt scan and the page read these rows; adding a
// tool whose files a reader understands is one row. Reads nothing but file
// status.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/platform.h"

namespace cw::ai_tools {

// The readers of prompt_sources.h, one per stored format.
enum class Reader {
  ClaudeHistory,     // Claude Code history.jsonl
  ClaudeTranscript,  // Claude Code projects/<folder>/<session>.jsonl
  CodexHistory,      // Codex CLI history.jsonl
  CodexRollout,      // Codex CLI sessions/.../rollout-*.jsonl
  GeminiLog,         // Gemini CLI tmp/<hash>/logs.json
  GeminiChat,        // Gemini CLI tmp/<hash>/chats/session-*.json
  AiderChat,         // .aider.chat.history.md
  AiderInput,        // .aider.input.history
  LineHistory,       // one prompt a line (Ollama)
  LlmLogs,           // the llm tool's logs.db
  JanMessages,       // Jan threads/<id>/messages.jsonl
  LmStudioChat,      // LM Studio *.conversation.json
  ContinueSession,   // Continue sessions/<id>.json
  VscdbState,        // Cursor / VS Code state.vscdb
  CopilotChat,       // VS Code chatSessions/<id>.json(l)
  AgentHistory,      // agent extensions' api_conversation_history.json
  BashHistory,
  ZshHistory,
  FishHistory,
  PythonHistory,
  // A tool's settings or credentials file, read whole by the secret
  // detectors only (never a prompt).
  KeyFile,
};

// Files of one format below the tool's data folder: `pattern` is a relative
// path whose components may hold shell wildcards ("projects/*/*.jsonl").
// `env` names a variable that, when it holds an absolute file path, names
// one more file of this format (a shell's HISTFILE).
struct PromptSource {
  Reader reader;
  std::string_view pattern;
  const char* env = nullptr;
};

// How the inventory counts a tool's conversations.
enum class Counting {
  None,
  JsonlBelow,  // ".jsonl" files at any depth below `conversations` (the folder itself when absent)
  Matching,    // files matching the pattern `conversations`
};

// What the tool's data folder is.
enum class Kind {
  DataFolder,     // the tool's own folder
  BrowserStores,  // the AI sites' IndexedDB stores in a browser profile
  ProjectFiles,   // files inside the user's projects, found by a bounded walk of the home
  HomeFiles,      // files directly in the home folder (shell histories); not an inventory row
};

struct AiToolInfo {
  std::string_view key;
  std::string_view label;
  std::string_view icon;
  // The tool's data folder (the folder `env` names, CODEX_HOME, wins on
  // the account's own home); ChatGPT's desktop app may keep it in either of
  // two places, the first that exists counts.
  std::optional<platform::Place> folder;
  std::optional<platform::Place> other_folder = {};
  // An open build of the same tool (VSCodium beside VS Code), read when the
  // tool's own folder does not exist.
  std::optional<platform::Place> open_build = {};
  // An extension's storage inside the tool's folder and inside the open
  // build's (the Copilot chat extension's): reported by the inventory,
  // never cleared.
  std::optional<platform::Place> storage = {};
  std::optional<platform::Place> open_build_storage = {};
  // The label on the Linux layout where it differs (no "Mac app" there).
  std::string_view linux_label = {};
  const char* env = nullptr;
  std::span<const PromptSource> prompts = {};
  Counting counting = Counting::None;
  std::string_view conversations = {};
  // Regenerable cache folders of the tool (home-relative per layout) that
  // the cache estimate and the clear add to the fixed cache table.
  std::span<const platform::Place> caches = {};
  Kind kind = Kind::DataFolder;
  // How the page describes where the conversations live ("local",
  // "cloud-cache", "cloud-only", "encrypted") and the service's own page for
  // deleting them (empty when there is none).
  std::string_view keeps = "local";
  std::string_view cloud_host = {};
  std::string_view cloud_url = {};
  // The label of the tool's prompt findings where it differs from `label`,
  // per layout.
  std::string_view finding_label_macos = {};
  std::string_view finding_label_linux = {};
  // More data folders the prompt sources apply to (the open and preview
  // builds of an editor), home-relative per layout.
  std::span<const platform::Place> also_read = {};
};

// The built-in rows, in result order: the six of the original inventory (the
// sixth, "browser AI cache", is Chrome's IndexedDB folder), then the tools
// added after them.
std::span<const AiToolInfo> builtin_tools();

// The catalog every reader uses: the built-in rows, then any added by a test.
std::vector<AiToolInfo> tool_rows();

// Tests only: a row added to the catalog while this lives.
class ScopedToolRow {
 public:
  explicit ScopedToolRow(const AiToolInfo& row);
  ~ScopedToolRow();
  ScopedToolRow(const ScopedToolRow&) = delete;
  ScopedToolRow& operator=(const ScopedToolRow&) = delete;
};

// The row's label on the active layout.
std::string_view tool_label(const AiToolInfo& tool);
// The label its prompt findings carry on the active layout.
std::string_view finding_label(const AiToolInfo& tool);

// The row with this key, when the catalog has one.
std::optional<AiToolInfo> tool_row(std::string_view key);

// The folder to inventory for a tool: its location (the open build's when
// only that one exists); for a tool with two places, the first that exists,
// or nothing when neither does. The folder the row's variable names comes
// first; HomeFiles rows give the home folder itself.
std::optional<std::filesystem::path> tool_folder(const AiToolInfo& tool);

// The extension storage that belongs to the folder tool_folder chose, when
// it exists.
std::optional<std::filesystem::path> tool_storage(const AiToolInfo& tool);

// A HomeFiles row's file (its prompt source's pattern, the same on both
// layouts, XDG variables followed as for every place).
std::optional<std::filesystem::path> home_file(std::string_view pattern);

// The rows' own cache folders on the active layout, in catalog order.
std::vector<std::filesystem::path> row_cache_paths();

// Substrings (lower case) that mark a Chrome IndexedDB store as an AI site's.
extern const std::array<std::string_view, 6> AI_INDEXEDDB_MARKERS;

}  // namespace cw::ai_tools
