// The AI tools' and shells' own files in the prompt scan: on a Linux home
// with twenty-one sensitive prompts planted across the tools, each is found
// and attributed to its tool, and nothing the assistant or a tool wrote is.
#include "scans/prompt_scan/tool_texts.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures/ai_tool_home.h"
#include "scans/prompt_scan/prompt_scan.h"
#include "support/ai_tool_env.h"

namespace cw::prompt_scan {
namespace {

using testing::AiToolHome;

class ToolTexts : public AiToolHome {};

TEST_F(ToolTexts, TwentyOnePlantedPromptsAreFoundAndAttributedToTheirTool) {
  const auto places = testing::write_ai_tool_home(home_);
  ASSERT_EQ(places.size(), 21u);
  EventBus bus;
  const AiPromptScan scan =
      run_scan(100, false, bus, [](const std::string&, Deadline) { return std::nullopt; }, std::chrono::seconds(8));
  std::size_t found = 0;
  for (const auto& p : places) {
    SCOPED_TRACE(p.file.string());
    const auto it = std::find_if(scan.flagged.begin(), scan.flagged.end(),
                                 [&](const AiPrompt& f) { return f.prompt == p.sensitive; });
    if (it == scan.flagged.end()) {
      ADD_FAILURE() << "not found";
      continue;
    }
    ++found;
    EXPECT_EQ(it->source, p.source);
    EXPECT_EQ(it->project, p.project);
    EXPECT_EQ(it->session_id, p.session);
    EXPECT_EQ(it->timestamp_unix, p.when);
    const auto row = ai_tools::tool_row(p.tool);
    ASSERT_TRUE(row);
    EXPECT_EQ(it->source_emoji, row->icon);
    if (p.tool != "shell_history") {
      EXPECT_EQ(it->source_label.rfind(std::string(ai_tools::finding_label(*row)), 0), 0u) << it->source_label;
    }
  }
  EXPECT_GE(found, 19u);
  // Only the typed sensitive texts: never the harmless one, the answer or a tool's output.
  EXPECT_EQ(scan.flagged.size(), places.size());
  for (const AiPrompt& f : scan.flagged) {
    EXPECT_NE(f.prompt, testing::ASSISTANT);
    EXPECT_NE(f.prompt, testing::TOOL_RESULT);
    EXPECT_NE(f.prompt, testing::HARMLESS);
  }
  EXPECT_EQ(scan.warnings, std::vector<std::string>{"Claude Code (CLI) ~/.claude/history.jsonl: 1 damaged entry skipped"});
}

TEST_F(ToolTexts, TheClaudeDesktopAppIsNoMacAppOnLinux) {
  const auto row = ai_tools::tool_row("claude_desktop");
  ASSERT_TRUE(row);
  EXPECT_EQ(ai_tools::finding_label(*row), "Claude desktop");
  platform::select_layout(&platform::MACOS_LAYOUT);
  EXPECT_EQ(ai_tools::finding_label(*row), "Claude (Mac app)");
}

TEST_F(ToolTexts, NothingIsReadOnceTheDeadlineHasPassed) {
  testing::write_ai_tool_home(home_);
  AiPromptScan scan;
  scan_tool_texts(scan, Clock::now() - std::chrono::seconds(1));
  EXPECT_TRUE(scan.flagged.empty());
  EXPECT_EQ(scan.total_files_scanned, 0u);
}

}  // namespace
}  // namespace cw::prompt_scan
