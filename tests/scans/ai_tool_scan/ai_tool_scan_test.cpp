// scan_ai_history: the six rows, their figures, the totals and the events.
#include "scans/ai_tool_scan/ai_tool_scan.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "support/temp_home.h"

namespace cw::ai_tool_scan {
namespace {

namespace fs = std::filesystem;
using testing::TempHome;

class Inventory : public TempHome {
 protected:
  // Runs the scan and keeps the "scan-progress" payloads it emitted.
  AiHistoryScan scan() {
    EventBus bus;
    events_.clear();
    bus.subscribe([this](std::string_view name, const std::string& payload) {
      if (name == SCAN_PROGRESS_EVENT) events_.push_back(payload);
    });
    return scan_ai_history(bus);
  }
  static std::string dir_event(const std::string& label) {
    return R"j({"stage":"ai_history","status":"active","label":")j" + label + R"j(","path":"App data dir"})j";
  }
  static std::string files_event(int n) {
    return R"j({"stage":"ai_history","status":"active","counts":{"files":)j" + std::to_string(n) + "}}";
  }
  static constexpr const char* kStarted = R"j({"stage":"ai_history","status":"started","label":"AI conversation caches"})j";
  static constexpr const char* kDone = R"j({"stage":"ai_history","status":"done"})j";

  std::vector<std::string> events_;
};

TEST_F(Inventory, AHomeWithoutAnyToolGivesEmptyRowsAndTheDataDirEvents) {
  const AiHistoryScan s = scan();
  Json j = to_json(s);
  // The folders a clear would empty are listed whether or not they exist.
  EXPECT_EQ(j.at("cache_folders").size(), ai_tools::safe_cache_paths().size());
  // The six original rows keep their keys, order and content on the Mac layout.
  Json first_six = Json::array();
  for (std::size_t i = 0; i < 6; ++i) first_six.push_back(j["tools"][i]);
  EXPECT_EQ(dump_json(first_six),
            R"j([)j"
            R"j({"key":"claude_code","label":"Claude Code (CLI)","icon":"🤖","installed":false,"data_path":null,"disk_bytes":0,"conversation_count":0,"last_active_unix":null,"notes":[],"keeps":"local","cloud":null},)j"
            R"j({"key":"claude_desktop","label":"Claude Desktop","icon":"💬","installed":false,"data_path":null,"disk_bytes":0,"conversation_count":0,"last_active_unix":null,"notes":[],"keeps":"cloud-cache","cloud":{"host":"claude.ai","url":"https://claude.ai/recents"}},)j"
            R"j({"key":"chatgpt","label":"ChatGPT Desktop","icon":"💭","installed":false,"data_path":null,"disk_bytes":0,"conversation_count":0,"last_active_unix":null,"notes":[],"keeps":"encrypted","cloud":{"host":"chatgpt.com","url":"https://chatgpt.com/#settings/DataControls"}},)j"
            R"j({"key":"cursor","label":"Cursor IDE","icon":"📝","installed":false,"data_path":null,"disk_bytes":0,"conversation_count":0,"last_active_unix":null,"notes":[],"keeps":"cloud-cache","cloud":{"host":"cursor.com","url":"https://cursor.com/settings"}},)j"
            R"j({"key":"vscode_copilot","label":"VS Code (Copilot)","icon":"📘","installed":false,"data_path":null,"disk_bytes":0,"conversation_count":0,"last_active_unix":null,"notes":[],"keeps":"cloud-only","cloud":{"host":"github.com","url":"https://github.com/settings/copilot"}},)j"
            R"j({"key":"browser_ai_cache","label":"Browser-cached AI sites","icon":"🌐","installed":false,"data_path":null,"disk_bytes":0,"conversation_count":0,"last_active_unix":null,"notes":[],"keeps":"cloud-cache","cloud":null}])j");
  // The tools added after them follow, every one empty; the shell histories are no inventory row.
  std::vector<std::string> keys;
  for (const AiTool& t : s.tools) {
    keys.push_back(t.key);
    EXPECT_FALSE(t.installed) << t.key;
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"claude_code", "claude_desktop", "chatgpt", "cursor", "vscode_copilot",
                                            "browser_ai_cache", "codex_cli", "gemini_cli", "aider", "ollama", "llm_cli",
                                            "jan", "lm_studio", "continue"}));
  EXPECT_EQ(dump_json(j["total_disk_bytes"]) + dump_json(j["installed_count"]) + dump_json(j["layout"]) +
                dump_json(j["cache_kinds"]),
            R"j(00"macos"["app caches"])j");
  // No ChatGPT folder: its path is unknown, so it is not announced; nor is
  // Aider's, which has no folder of its own here.
  EXPECT_EQ(events_, (std::vector<std::string>{kStarted, dir_event("Claude Code (CLI)"), dir_event("Claude Desktop"),
                                               dir_event("Cursor IDE"), dir_event("VS Code (Copilot)"),
                                               dir_event("Codex CLI"), dir_event("Gemini CLI"), dir_event("Ollama"),
                                               dir_event("llm (command line)"), dir_event("Jan"),
                                               dir_event("LM Studio"), dir_event("Continue"), files_event(0), kDone}));
}

TEST_F(Inventory, InstalledToolsReportSizeConversationsAndLastActivity) {
  const fs::path lib = home_ / "Library/Application Support";
  // Claude Code: conversations are the .jsonl files under "projects" only.
  const fs::path claude = home_ / ".claude";
  file(claude / "projects" / "-work-a" / "s1.jsonl", 100);
  file(claude / "projects" / "-work-a" / "s2.v2.jsonl", 50);
  file(claude / "projects" / "-work-b" / "S3.JSONL", 7);
  file(claude / "projects" / "-work-b" / "s4.jsonl.bak", 3);
  file(claude / "todos" / "t.jsonl", 40);
  file(root_ / "documents" / "big.bin", 10000);
  link(root_ / "documents", claude / "docs-link");
  mtime(claude / "projects" / "-work-a" / "s1.jsonl", 1'700'000'000);
  mtime(claude / "docs-link", 1'700'000'100);
  mtime(root_ / "documents" / "big.bin", 2'100'000'000);
  // Claude Desktop: an empty folder.
  folder(lib / "Claude");
  // ChatGPT: both folders exist; the Application Support one wins.
  file(lib / "ChatGPT" / "conversations" / "c.data", 30);
  file(home_ / "Library/Containers/com.openai.chat/Data/Library/Application Support/ChatGPT" / "x", 999);
  // VS Code: a nested tree; Cursor is missing.
  file(lib / "Code" / "User" / "globalStorage" / "state.vscdb", 4096);
  // Chrome IndexedDB: two AI stores (one plain file), one other site.
  const fs::path idb = lib / "Google/Chrome/Default/IndexedDB";
  file(idb / "https_Gemini.google.com_0.indexeddb.leveldb" / "000003.log", 64);
  file(idb / "https_claude.ai_0.indexeddb.blob", 5);
  file(idb / "https_example.com_0.indexeddb.leveldb" / "000003.log", 1000);
  mtime(idb / "https_Gemini.google.com_0.indexeddb.leveldb" / "000003.log", 1'650'000'000);

  const AiHistoryScan s = scan();
  ASSERT_GE(s.tools.size(), 6u);
  const AiTool& cc = s.tools[0];
  EXPECT_TRUE(cc.installed);
  EXPECT_EQ(cc.data_path, claude.string());
  EXPECT_EQ(cc.disk_bytes, 200u);
  EXPECT_EQ(cc.conversation_count, 2u);
  EXPECT_GE(cc.last_active_unix.value_or(0), 1'700'000'100);  // at least the link's own time
  EXPECT_LT(cc.last_active_unix.value_or(0), 2'100'000'000);  // never the link target's

  const AiTool& desktop = s.tools[1];
  EXPECT_TRUE(desktop.installed);
  EXPECT_EQ(desktop.disk_bytes, 0u);
  EXPECT_EQ(desktop.last_active_unix, std::nullopt);

  const AiTool& chatgpt = s.tools[2];
  EXPECT_EQ(chatgpt.data_path, (lib / "ChatGPT").string());
  EXPECT_EQ(chatgpt.disk_bytes, 30u);
  EXPECT_EQ(chatgpt.conversation_count, 0u);

  EXPECT_FALSE(s.tools[3].installed);
  EXPECT_EQ(s.tools[4].disk_bytes, 4096u);

  const AiTool& web = s.tools[5];
  EXPECT_TRUE(web.installed);
  EXPECT_EQ(web.data_path, idb.string());
  EXPECT_EQ(web.disk_bytes, 64u);
  EXPECT_EQ(web.conversation_count, 2u);
  EXPECT_EQ(web.last_active_unix, 1'650'000'000);
  ASSERT_EQ(web.notes.size(), 1u);
  const std::string& note = web.notes[0];
  EXPECT_EQ(note.rfind("2 AI-tool IndexedDB stores: ", 0), 0u) << note;
  EXPECT_NE(note.find("https_gemini.google.com_0.indexeddb.leveldb"), std::string::npos) << note;
  EXPECT_NE(note.find("https_claude.ai_0.indexeddb.blob"), std::string::npos) << note;
  EXPECT_EQ(note.find("example"), std::string::npos) << note;

  EXPECT_EQ(s.total_disk_bytes, 200u + 30u + 4096u + 64u);
  EXPECT_EQ(s.total_conversations, 4u);
  EXPECT_EQ(s.installed_count, 5u);
  EXPECT_EQ(events_, (std::vector<std::string>{kStarted, dir_event("Claude Code (CLI)"), dir_event("Claude Desktop"),
                                               dir_event("ChatGPT Desktop"), dir_event("Cursor IDE"),
                                               dir_event("VS Code (Copilot)"), dir_event("Codex CLI"),
                                               dir_event("Gemini CLI"), dir_event("Ollama"),
                                               dir_event("llm (command line)"), dir_event("Jan"),
                                               dir_event("LM Studio"), dir_event("Continue"), files_event(4), kDone}));
}

TEST_F(Inventory, ClaudeCodeWithoutProjectsCountsTheWholeFolder) {
  file(home_ / ".claude" / "a.jsonl", 1);
  file(home_ / ".claude" / "sub" / "b.jsonl", 1);
  file(home_ / ".claude" / "c.json", 1);
  EXPECT_EQ(scan().tools[0].conversation_count, 2u);
}

TEST_F(Inventory, TheSecondChatGptFolderIsUsedWhenTheFirstIsMissing) {
  const fs::path container = home_ / "Library/Containers/com.openai.chat/Data/Library/Application Support/ChatGPT";
  file(container / "x", 9);
  const AiHistoryScan s = scan();
  EXPECT_EQ(s.tools[2].data_path, container.string());
  EXPECT_EQ(s.tools[2].disk_bytes, 9u);
}

TEST_F(Inventory, AFolderPathThatIsNotUtf8IsInstalledWithoutAPath) {
  const fs::path odd_home = folder(root_ / "h\xff");
  ::setenv("HOME", odd_home.c_str(), 1);
  file(odd_home / ".claude" / "projects" / "p" / "s.jsonl", 12);
  const AiHistoryScan s = scan();
  EXPECT_TRUE(s.tools[0].installed);
  EXPECT_EQ(s.tools[0].data_path, std::nullopt);
  EXPECT_EQ(s.tools[0].disk_bytes, 12u);
  EXPECT_EQ(s.tools[0].conversation_count, 1u);
  EXPECT_NO_THROW(dump_json(to_json(s)));
}

}  // namespace
}  // namespace cw::ai_tool_scan
