// The command-line program on a copied Linux home holding the AI tools' and
// shells' own files: `scan` lists the tools, and the prompt command finds
// every planted prompt, attributed to its tool.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/json.h"
#include "fixtures/ai_tool_home.h"
#include "support/temp_home.h"

namespace cw::cli {
namespace {

class AiToolHomeCli : public testing::TempHome {
 protected:
  std::string run(const std::string& args) {
    const std::string cmd = std::string(CW_BINARY_DIR) + "/clearwarden --layout linux --home '" + home_.string() +
                            "' " + args + " 2>&1";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
      char buf[4096];
      std::size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      status_ = ::pclose(p);
    }
    return out;
  }
  int status_ = -1;
};

TEST_F(AiToolHomeCli, ScanListsTheToolsAndThePromptCommandFindsEveryPlantedPrompt) {
  const auto places = testing::write_ai_tool_home(home_);
  const std::string report = run("scan");
  EXPECT_EQ(status_, 0) << report;
  for (const char* tool : {"Claude Code (CLI)", "Codex CLI", "Gemini CLI", "Aider", "Ollama", "llm (command line)", "Jan",
                           "LM Studio", "Continue", "Cursor IDE", "VS Code (Copilot)"})
    EXPECT_NE(report.find(std::string("  ") + tool), std::string::npos) << tool;
  EXPECT_EQ(report.find("Mac app"), std::string::npos);

  const Json result = Json::parse(run(R"(call classify_ai_prompts '{"topN":50,"useFm":false}')"));
  EXPECT_EQ(status_, 0);
  std::size_t found = 0;
  for (const auto& p : places)
    for (const auto& f : result["flagged"])
      if (f["prompt"] == p.sensitive && f["source"] == p.source) {
        ++found;
        break;
      }
  EXPECT_GE(found, 19u);
  EXPECT_EQ(found, places.size());
}

}  // namespace
}  // namespace cw::cli
