// Debian's bash, zsh and fish, each started with the test's home, run a few
// commands (one an AI command line with a sensitive prompt) and exit,
// writing their own history files; the readers find that prompt and nothing
// else of them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "ai_tools/typed_texts.h"
#include "support/ai_tool_env.h"
#include "support/real_shell.h"

namespace cw::ai_tools {
namespace {

using testing::AiToolHome;

const std::string PROMPT = "I relapsed on opioids again after six months sober and I am ashamed to tell my sponsor";

class RealShells : public AiToolHome {
 protected:
  void run(const std::string& input, const std::string& env, const std::string& shell_command) {
    testing::run_shell(home_, root_, input, env, shell_command);
  }
  static bool have(const char* program) { return testing::have_program(program); }
  void expect_only_the_prompt(const std::string& source) {
    const TypedTexts all = read_typed_texts(std::chrono::steady_clock::now() + std::chrono::seconds(20));
    ASSERT_EQ(all.texts.size(), 1u) << (all.texts.empty() ? "" : all.texts[0].text);
    EXPECT_EQ(all.texts[0].text, PROMPT);
    EXPECT_EQ(all.texts[0].tool, "shell_history");
    EXPECT_EQ(all.texts[0].source, source);
    EXPECT_TRUE(all.warnings.empty());
  }
};

TEST_F(RealShells, Bash) {
  if (!have("bash")) GTEST_SKIP() << "bash is not installed (scripts/setup installs it)";
  run("cd /tmp\nclaude -p \"" + PROMPT + "\"\necho \"an ordinary command with several words\"\nexit\n",
      "HISTFILE='" + (home_ / ".bash_history").string() + "' HISTTIMEFORMAT='%F '", "bash --norc -i");
  ASSERT_TRUE(fs::exists(home_ / ".bash_history"));
  expect_only_the_prompt("bash_history");
  const TypedTexts all = read_typed_texts(std::chrono::steady_clock::now() + std::chrono::seconds(20));
  ASSERT_EQ(all.texts.size(), 1u);
  EXPECT_TRUE(all.texts[0].timestamp_unix.has_value());  // from bash's "#<epoch>" line
}

TEST_F(RealShells, Zsh) {
  if (!have("zsh")) GTEST_SKIP() << "zsh is not installed (scripts/setup installs it)";
  std::ofstream(home_ / ".zshrc") << "HISTFILE=$HOME/.zsh_history\nSAVEHIST=100\nHISTSIZE=100\nsetopt EXTENDED_HISTORY\n";
  run("ls\nllm \"" + PROMPT + "\"\nprint 'an ordinary command with several words'\nexit\n", "", "zsh -i");
  ASSERT_TRUE(fs::exists(home_ / ".zsh_history"));
  expect_only_the_prompt("zsh_history");
}

TEST_F(RealShells, Fish) {
  if (!have("fish") || !have("script")) GTEST_SKIP() << "fish is not installed (scripts/setup installs it)";
  // fish keeps history only when it talks to a terminal: script(1) gives it one.
  run("ls\ngemini -p \"" + PROMPT + "\"\necho \"an ordinary command with several words\"\nexit\n", "",
      "script -qec 'fish -i' /dev/null");
  ASSERT_TRUE(fs::exists(home_ / ".local/share/fish/fish_history"));
  expect_only_the_prompt("fish_history");
}

}  // namespace
}  // namespace cw::ai_tools
