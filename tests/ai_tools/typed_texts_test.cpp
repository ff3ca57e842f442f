// The readers of the AI tools' and shells' files: user turns only, each
// with its tool, place, project, session and time; damaged files named in
// the warnings without stopping the reading.
#include "ai_tools/typed_texts.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "ai_tools/shell_lines.h"
#include "fixtures/ai_tool_home.h"
#include "support/ai_tool_env.h"

namespace cw::ai_tools {
namespace {

using testing::AiToolHome;
using testing::HARMLESS;
using testing::PlantedPrompt;

Deadline soon() { return std::chrono::steady_clock::now() + std::chrono::seconds(20); }

class TypedTextsTest : public AiToolHome {
 protected:
  static std::vector<const TypedText*> from(const TypedTexts& all, const fs::path& file) {
    std::vector<const TypedText*> out;
    for (const TypedText& t : all.texts)
      if (t.file == file.string()) out.push_back(&t);
    return out;
  }
  static void write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
};

TEST_F(TypedTextsTest, EveryReaderGivesTheTypedTurnsOnlyWithTheirPlace) {
  const std::vector<PlantedPrompt> places = testing::write_ai_tool_home(home_);
  const TypedTexts all = read_typed_texts(soon());
  EXPECT_TRUE(all.complete);
  EXPECT_EQ(all.files_read, places.size());
  for (const PlantedPrompt& p : places) {
    SCOPED_TRACE(p.file.string());
    const auto texts = from(all, home_ / p.file);
    std::vector<std::string> words;
    for (const TypedText* t : texts) words.push_back(t->text);
    std::sort(words.begin(), words.end());
    std::vector<std::string> expected{p.sensitive, HARMLESS};
    std::sort(expected.begin(), expected.end());
    // Never the assistant's answer, a tool's result or an ordinary command.
    EXPECT_EQ(words, expected);
    const auto s = std::find_if(texts.begin(), texts.end(), [&](const TypedText* t) { return t->text == p.sensitive; });
    if (s == texts.end()) continue;
    EXPECT_EQ((*s)->tool, p.tool);
    EXPECT_EQ((*s)->source, p.source);
    EXPECT_EQ((*s)->project, p.project);
    EXPECT_EQ((*s)->session_id, p.session);
    EXPECT_EQ((*s)->timestamp_unix, p.when);
    EXPECT_GT((*s)->line, 0u);
    EXPECT_FALSE((*s)->pasted);
  }
  // The one damaged line (Claude Code's history cut short) is named, nothing else.
  ASSERT_EQ(all.warnings.size(), 1u);
  EXPECT_EQ(all.warnings[0], "Claude Code (CLI) ~/.claude/history.jsonl: 1 damaged entry skipped");
}

TEST_F(TypedTextsTest, PastedTextIsKeptAndMarkedPasted) {
  write(home_ / ".claude/history.jsonl",
        R"({"display":"[Pasted text #1 +12 lines]","pastedContents":{"1":{"id":1,"type":"text","content":"my bank statement shows I am overdrawn again"}},"timestamp":1735689600000,"project":"/p"})"
        "\n");
  const TypedTexts all = read_typed_texts(soon());
  ASSERT_EQ(all.texts.size(), 2u);
  EXPECT_FALSE(all.texts[0].pasted);
  EXPECT_TRUE(all.texts[1].pasted);
  EXPECT_EQ(all.texts[1].text, "my bank statement shows I am overdrawn again");
  EXPECT_EQ(all.texts[1].project, "/p");
}

TEST_F(TypedTextsTest, TheToolsOwnVariablesMoveTheirFolders) {
  const fs::path elsewhere = root_ / "codex-home";
  write(elsewhere / "history.jsonl", R"({"session_id":"s","ts":1735689600,"text":"where I keep it now"})" "\n");
  write(home_ / ".codex/history.jsonl", R"({"session_id":"s","ts":1735689600,"text":"the default place"})" "\n");
  write(root_ / "shell.hist", ": 1735689600:0;llm \"a prompt in the running shell's own file\"\n");
  ::setenv("CODEX_HOME", elsewhere.c_str(), 1);
  ::setenv("HISTFILE", (root_ / "shell.hist").c_str(), 1);
  const TypedTexts all = read_typed_texts(soon());
  ::unsetenv("CODEX_HOME");
  ::unsetenv("HISTFILE");
  ASSERT_EQ(all.texts.size(), 2u);
  EXPECT_EQ(all.texts[0].text, "where I keep it now");
  EXPECT_EQ(all.texts[1].text, "a prompt in the running shell's own file");
  EXPECT_EQ(all.texts[1].source, "zsh_history");
}

TEST_F(TypedTextsTest, DamagedFilesAreNamedAndNeverStopTheReading) {
  // A FIFO in place of a history (no writer: a blocking open would hang here).
  fifo(home_ / ".zsh_history");
  // A state.vscdb that is not a database.
  write(home_ / ".config/Cursor/User/globalStorage/state.vscdb", std::string(4096, 'z'));
  // A file that is not UTF-8.
  write(home_ / ".ollama/history", "I am scared my \xff\xfe landlord will evict me next week because of the rent\n");
  // A 2 GB history, sparse, whose newest line is an AI command.
  const fs::path big = home_ / ".bash_history";
  {
    const int fd = ::open(big.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    const std::string last = "\nclaude -p \"the newest prompt in a very long history\"\n";
    ASSERT_EQ(::pwrite(fd, last.data(), last.size(), (off_t{2} << 30) - static_cast<off_t>(last.size())),
              static_cast<ssize_t>(last.size()));
    ::close(fd);
  }
  // A JSON document cut short and a JSON-lines file with one good line after a broken one.
  write(home_ / ".lmstudio/conversations/1.conversation.json", R"({"messages":[{"versions":[)");
  write(home_ / ".codex/history.jsonl", "{\"text\":\"cut\n{\"session_id\":\"s\",\"ts\":1,\"text\":\"after the break\"}\n");

  const TypedTexts all = read_typed_texts(soon());
  std::vector<std::string> texts;
  for (const TypedText& t : all.texts) texts.push_back(t.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"after the break",
                                             "I am scared my \uFFFD\uFFFD landlord will evict me next week because of the rent",
                                             "the newest prompt in a very long history"}));
  std::vector<std::string> warnings = all.warnings;
  std::sort(warnings.begin(), warnings.end());
  ASSERT_EQ(warnings.size(), 5u);
  EXPECT_EQ(warnings[0], "Codex CLI ~/.codex/history.jsonl: 1 damaged entry skipped");
  EXPECT_EQ(warnings[1].rfind("Cursor IDE ~/.config/Cursor/User/globalStorage/state.vscdb: ", 0), 0u) << warnings[1];
  EXPECT_EQ(warnings[2], "LM Studio ~/.lmstudio/conversations/1.conversation.json: 1 damaged entry skipped");
  EXPECT_EQ(warnings[3], "Shell histories ~/.bash_history: read the newest 52 MB of 2.1 GB");
  EXPECT_EQ(warnings[4], "Shell histories ~/.zsh_history: not a regular file");
}

TEST_F(TypedTextsTest, AFileLinkedOutOfAToolFolderIsNotFollowedButTheToolFolderMayBeALink) {
  write(root_ / "elsewhere/s.jsonl", R"({"type":"user","message":{"role":"user","content":"outside the tree"}})" "\n");
  folder(home_ / ".claude/projects/p");
  fs::create_symlink(root_ / "elsewhere/s.jsonl", home_ / ".claude/projects/p/s.jsonl");
  fs::create_directory_symlink(root_ / "elsewhere", home_ / ".claude/projects/q");
  EXPECT_TRUE(read_typed_texts(soon()).texts.empty());
}

TEST_F(TypedTextsTest, APatternPastItsFileCapIsNamedAndTheReadingIncomplete) {
  for (std::size_t i = 0; i <= MAX_FILES_PER_PATTERN; ++i)
    write(home_ / ".claude/projects/p" / ("s" + std::to_string(100000 + i) + ".jsonl"), "{}\n");
  const TypedTexts all = read_typed_texts(soon());
  EXPECT_FALSE(all.complete);
  EXPECT_EQ(all.files_read, MAX_FILES_PER_PATTERN);
  EXPECT_EQ(all.warnings,
            std::vector<std::string>{"Claude Code (CLI) ~/.claude/projects/*/*.jsonl: read only the first 5000 files"});
}

TEST(AiCommandLines, OnlyAnAiCommandsQuotedArgumentIsAPrompt) {
  struct Case {
    std::string line;
    std::optional<std::string> prompt;
  } cases[] = {
      {R"(claude -p "why does my back hurt")", "why does my back hurt"},
      {R"(ollama run llama3 'is this mole cancer')", "is this mole cancer"},
      {R"(llm -m gpt-4o "summarise my divorce papers")", "summarise my divorce papers"},
      {R"(/usr/local/bin/gemini --prompt "what is a tax audit")", "what is a tax audit"},
      {R"(OPENAI_API_KEY=x sgpt "fix my cover letter please")", "fix my cover letter please"},
      {R"(echo "explain this rash on my arm" | llm)", "explain this rash on my arm"},
      {R"(gh copilot suggest "undo my last commit")", "undo my last commit"},
      {R"(gh pr create --title "a long title with spaces")", std::nullopt},
      {R"(git commit -m "my depression is bad" && claude)", std::nullopt},
      {R"(claude -p why does it hurt)", std::nullopt},  // unquoted: not taken
      {R"(echo "claude -p 'not run'")", std::nullopt},
      {R"(aider --message "rename the user model" && ls "a b")", "rename the user model"},
      {R"(llm $'first line\nsecond line')", "first line\nsecond line"},
      {R"(cat notes.txt)", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ai_command_prompt(c.line), c.prompt) << c.line;
}

TEST(AiCommandLines, ZshMetafiedBytesAreRestored) {
  // "está" is 0x65 0x73 0x74 0xC3 0xA1; zsh writes 0xA1 as 0x83 0x81.
  const std::string file = ": 1735689600:0;llm \"mi m\xC3\xA9" "dico est\xC3\x83\x81 lejos\"\n";
  const auto prompts = shell_prompts(Reader::ZshHistory, file, 10);
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0].prompt, "mi m\xC3\xA9" "dico est\xC3\xA1 lejos");
  EXPECT_EQ(prompts[0].when, 1735689600);
}

TEST(IsoTimes, ZonesAndFractions) {
  EXPECT_EQ(parse_iso_time("2025-01-01T00:00:00Z"), 1735689600);
  EXPECT_EQ(parse_iso_time("2025-01-01T00:00:00.123456Z"), 1735689600);
  EXPECT_EQ(parse_iso_time("2025-01-01T02:00:00+02:00"), 1735689600);
  EXPECT_EQ(parse_iso_time("2025-01-01 00:00:00.5"), 1735689600);
  EXPECT_EQ(parse_iso_time("yesterday"), std::nullopt);
  EXPECT_EQ(parse_iso_time("2025-01-01T00:00:00+ab:cd"), std::nullopt);
}

}  // namespace
}  // namespace cw::ai_tools
