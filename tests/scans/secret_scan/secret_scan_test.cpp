// The secret scan over a Linux home: what the AI tools' transcripts, the
// tools' settings files and the shells' histories hold, found and masked;
// the assistant's answers and tool results are never searched; the whole
// values never reach the record.
#include "scans/secret_scan/secret_scan.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/ai_tool_env.h"
#include "support/real_shell.h"
#include "support/secret_fakes.h"

namespace cw::secret_scan {
namespace {

using testing::AiToolHome;
using test::fake;
using J = nlohmann::json;
namespace fs = std::filesystem;

class SecretScanHome : public AiToolHome {
 protected:
  void write(const fs::path& rel, const std::string& bytes) {
    const fs::path p = home_ / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  static SecretScan scan() { return run_secret_scan(std::chrono::seconds(20)); }

  const std::string github = "ghp_" + fake(36, 101);
  const std::string aws = "AKIA" + fake(16, 102, "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567");
  const std::string answer_key = "sk-proj-" + fake(60, 103);
  const std::string tool_key = "glpat-" + fake(20, 104);
  const std::string codex_jwt = "eyJhbGciOiJSUzI1NiJ9.eyJzdWIiOiJ1c2VyLTEyMyJ9." + fake(43, 105);
  const std::string db_password = "Tr0ub4dor-" + fake(6, 106);
};

// Every planted whole value is absent from `text`.
void expect_none_of(const std::string& text, const std::vector<std::string>& values) {
  for (const std::string& v : values) EXPECT_EQ(text.find(v), std::string::npos) << "whole value in output";
}

TEST_F(SecretScanHome, FindsUserTurnsSettingsAndHistoriesMaskedAndSkipsAnswers) {
  // A Claude Code transcript: the user pastes a .env; the assistant's answer
  // and a tool's result hold other keys, which are not the user's text.
  const J user = {{"type", "user"},
                  {"sessionId", "5d2a"},
                  {"cwd", "/home/me/shop"},
                  {"timestamp", "2025-01-01T10:00:00Z"},
                  {"message", {{"role", "user"}, {"content", "why does this fail?\nGITHUB_TOKEN=" + github + "\nAWS_ACCESS_KEY_ID=" + aws}}}};
  const J answer = {{"type", "assistant"},
                    {"sessionId", "5d2a"},
                    {"message", {{"role", "assistant"}, {"content", J::array({{{"type", "text"}, {"text", "try " + answer_key}}})}}}};
  const J result = {{"type", "user"},
                    {"sessionId", "5d2a"},
                    {"message", {{"role", "user"},
                                 {"content", J::array({{{"type", "tool_result"}, {"tool_use_id", "t1"}, {"content", tool_key}}})}}}};
  write(".claude/projects/-home-me-shop/5d2a.jsonl", user.dump() + "\n" + answer.dump() + "\n" + result.dump() + "\n");
  // Codex CLI's credentials file.
  write(".codex/auth.json", J{{"OPENAI_API_KEY", nullptr}, {"tokens", {{"access_token", codex_jwt}}}}.dump());
  // bash with timestamps: a password argument, an ordinary command, the same token twice.
  write(".bash_history", "#1735725600\nmysql -u shop -p" + db_password + " shop\n#1735725660\nls -la\nexport GITHUB_TOKEN=" +
                             github + "\nexport GITHUB_TOKEN=" + github + "\n");

  const SecretScan s = scan();
  EXPECT_TRUE(s.complete);
  ASSERT_EQ(s.findings.size(), 5u) << to_json(s).dump(2);
  auto find = [&](std::string_view kind, std::string_view source) -> const SecretFinding* {
    for (const SecretFinding& f : s.findings)
      if (f.kind == kind && f.source == source) return &f;
    return nullptr;
  };
  const SecretFinding* pasted = find("github_token", "claude_code_transcript");
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->masked, "ghp_\u2026(40)");
  EXPECT_EQ(pasted->project, "/home/me/shop");
  EXPECT_EQ(pasted->session_id, "5d2a");
  EXPECT_EQ(pasted->timestamp_unix, 1735725600);
  ASSERT_NE(find("aws_access_key", "claude_code_transcript"), nullptr);
  const SecretFinding* jwt = find("jwt", "codex_cli_settings");
  ASSERT_NE(jwt, nullptr);
  EXPECT_FALSE(jwt->line.has_value());
  const SecretFinding* mysql = find("mysql_password", "bash_history");
  ASSERT_NE(mysql, nullptr);
  EXPECT_EQ(mysql->line, 2u);
  EXPECT_EQ(mysql->timestamp_unix, 1735725600);
  EXPECT_EQ(mysql->masked, "Tr0u\u2026(16)");
  const SecretFinding* exported = find("github_token", "bash_history");
  ASSERT_NE(exported, nullptr);
  EXPECT_EQ(exported->occurrences, 2u);
  EXPECT_EQ(exported->line, 5u);

  // Nothing of the assistant's answer or the tool's result, and no whole value anywhere.
  const std::string json = to_json(s).dump();
  EXPECT_EQ(json.find("sk-proj-"), std::string::npos);
  EXPECT_EQ(json.find("glpat-"), std::string::npos);
  expect_none_of(json, {github, aws, codex_jwt, db_password, answer_key, tool_key});
  ASSERT_FALSE(s.kind_counts.empty());
  EXPECT_EQ(s.kind_counts[0], (std::pair<std::string, std::uint64_t>{"github_token", 2}));
}

TEST_F(SecretScanHome, DamagedAndOddFilesAreNamedAndNeverStopTheScan) {
  write(".bash_history", std::string("\xff\xfe not utf-8 \x80 ") + "sshpass -p M0untain-" + fake(4, 110) + " ssh h\n");
  ::mkfifo((home_ / ".zsh_history").c_str(), 0600);  // a FIFO in place of a history: refused, never opened
  write(".claude/projects/-x/1.jsonl", "{\"type\":\"user\",\"message\":{\"content\":\"cut sh");
  const SecretScan s = scan();
  ASSERT_EQ(s.findings.size(), 1u);
  EXPECT_EQ(s.findings[0].kind, "sshpass_password");
  EXPECT_FALSE(s.warnings.empty());
}

class RealShellSecrets : public SecretScanHome {
 protected:
  void expect_both(std::string_view source) {
    const SecretScan s = scan();
    std::vector<std::string> kinds;
    for (const SecretFinding& f : s.findings) {
      EXPECT_EQ(f.source, source);
      kinds.push_back(f.kind);
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"curl_password", "github_token"})) << to_json(s).dump(2);
    expect_none_of(to_json(s).dump(), {github, db_password});
  }
  std::string commands() const {
    return "ls\ncurl -s -u admin:" + db_password + " http://127.0.0.1:9/\nexport GITHUB_TOKEN=" + github + "\nexit\n";
  }
};

TEST_F(RealShellSecrets, Bash) {
  if (!testing::have_program("bash")) GTEST_SKIP() << "bash is not installed (scripts/setup installs it)";
  testing::run_shell(home_, root_, commands(), "HISTFILE='" + (home_ / ".bash_history").string() + "'", "bash --norc -i");
  ASSERT_TRUE(fs::exists(home_ / ".bash_history"));
  expect_both("bash_history");
}

TEST_F(RealShellSecrets, Zsh) {
  if (!testing::have_program("zsh")) GTEST_SKIP() << "zsh is not installed (scripts/setup installs it)";
  std::ofstream(home_ / ".zshrc") << "HISTFILE=$HOME/.zsh_history\nSAVEHIST=100\nHISTSIZE=100\nsetopt EXTENDED_HISTORY\n";
  testing::run_shell(home_, root_, commands(), "", "zsh -i");
  ASSERT_TRUE(fs::exists(home_ / ".zsh_history"));
  expect_both("zsh_history");
}

TEST_F(RealShellSecrets, Fish) {
  if (!testing::have_program("fish") || !testing::have_program("script"))
    GTEST_SKIP() << "fish is not installed (scripts/setup installs it)";
  testing::run_shell(home_, root_, commands(), "", "script -qec 'fish -i' /dev/null");
  ASSERT_TRUE(fs::exists(home_ / ".local/share/fish/fish_history"));
  expect_both("fish_history");
}

}  // namespace
}  // namespace cw::secret_scan
