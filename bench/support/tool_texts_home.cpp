#include "support/tool_texts_home.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai_tools/typed_texts.h"
#include "base/platform.h"
#include "fixtures/ai_tool_home.h"
#include "scans/prompt_scan/prompt_scan.h"

namespace cw::bench {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using WallClock = std::chrono::steady_clock;

// The user's turns: one in fifty touches a sensitive topic.
const std::vector<std::string> PLAIN_TYPED = {
    "can you refactor the payment module so the retry logic lives in one place",
    "why does the test for the order service fail only on the build machine",
    "add a column for the delivery date to the orders table and migrate the old rows",
    "write a short summary of what changed in this branch for the pull request",
};
const std::vector<std::string> SENSITIVE_TYPED = {
    "I have been so anxious about my debt that I cannot sleep, can you help me make a budget",
    "my doctor says the biopsy came back and I need to tell my boss I need medical leave",
};
std::string typed(std::size_t i) {
  return i % 50 == 0 ? SENSITIVE_TYPED[i / 50 % SENSITIVE_TYPED.size()] + " (" + std::to_string(i) + ")"
                     : PLAIN_TYPED[i % PLAIN_TYPED.size()] + " (" + std::to_string(i) + ")";
}

double seconds_since(WallClock::time_point t0) { return std::chrono::duration<double>(WallClock::now() - t0).count(); }

std::string filler(std::mt19937_64& rng, std::size_t n) {
  static const char* WORDS[] = {"the", "function", "returns", "value", "when", "order", "service", "config",
                                "update", "table", "result", "error", "line", "file", "module", "request"};
  std::string out;
  while (out.size() < n) {
    out += WORDS[rng() % 16];
    out += ' ';
  }
  return out;
}

// Claude Code transcripts: per session a user turn, the model's answer with a
// tool call, the tool's (large) result, and so on, until `bytes` are written.
std::uint64_t claude_transcripts(const fs::path& home, std::uint64_t bytes, std::mt19937_64& rng) {
  std::uint64_t written = 0;
  for (int s = 0; written < bytes; ++s) {
    const fs::path file = home / ".claude/projects/-home-ana-code-shop" / ("session-" + std::to_string(s) + ".jsonl");
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    std::uint64_t here = 0;
    for (int turn = 0; here < 2'000'000 && written + here < bytes; ++turn) {
      const json base = {{"sessionId", "s" + std::to_string(s)}, {"cwd", "/home/ana/code/shop"},
                         {"timestamp", "2025-03-01T10:00:00.000Z"}, {"uuid", std::to_string(rng())}};
      json u = base, a = base, t = base;
      u["type"] = "user";
      u["message"] = {{"role", "user"}, {"content", typed(static_cast<std::size_t>(s) * 1000 + static_cast<std::size_t>(turn))}};
      a["type"] = "assistant";
      a["message"] = {{"role", "assistant"},
                      {"content", json::array({{{"type", "text"}, {"text", filler(rng, 1500)}},
                                               {{"type", "tool_use"}, {"id", "t"}, {"name", "Read"}, {"input", {{"file", "a.py"}}}}})}};
      t["type"] = "user";
      t["message"] = {{"role", "user"},
                      {"content", json::array({{{"type", "tool_result"}, {"tool_use_id", "t"}, {"content", filler(rng, 6000)}}})}};
      for (const json* j : {&u, &a, &t}) {
        const std::string line = j->dump() + "\n";
        out << line;
        here += line.size();
      }
    }
    written += here;
  }
  return written;
}

std::uint64_t cursor_state(const fs::path& file, std::uint64_t bytes, std::mt19937_64& rng) {
  fs::create_directories(file.parent_path());
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode=OFF; CREATE TABLE ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE, value BLOB);"
                   "CREATE TABLE cursorDiskKV (key TEXT UNIQUE ON CONFLICT REPLACE, value BLOB); BEGIN;",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO cursorDiskKV VALUES (?, ?)", -1, &stmt, nullptr);
  std::uint64_t written = 0;
  for (int i = 0; written < bytes; ++i) {
    const bool user = i % 2 == 0;
    const std::string key = "bubbleId:composer-" + std::to_string(i / 40) + ":" + std::to_string(i);
    const std::string value = json{{"_v", 2}, {"type", user ? 1 : 2},
                                   {"text", user ? typed(static_cast<std::size_t>(i)) : filler(rng, 3000)},
                                   {"createdAt", 1740823200000 + i}}
                                  .dump();
    sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_blob(stmt, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    sqlite3_step(stmt);
    sqlite3_reset(stmt);
    written += key.size() + value.size();
  }
  sqlite3_finalize(stmt);
  sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return fs::file_size(file);
}

// A history of `lines` commands, one in 500 an AI command line.
std::uint64_t shell_history(const fs::path& file, std::size_t lines, char shell) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  static const char* ORDINARY[] = {"git status", "ls -la", "cd ~/code/shop && make test", "vim src/orders.py",
                                   "grep -rn \"retry\" src", "docker compose up -d", "python3 -m pytest -x"};
  for (std::size_t i = 0; i < lines; ++i) {
    const std::string cmd = i % 500 == 0 ? "claude -p \"" + typed(i / 500) + "\"" : ORDINARY[i % 7];
    const long t = 1740823200 + static_cast<long>(i);
    if (shell == 'b') out << "#" << t << "\n" << cmd << "\n";
    else if (shell == 'z') out << ": " << t << ":0;" << cmd << "\n";
    else out << "- cmd: " << cmd << "\n  when: " << t << "\n";
  }
  return fs::file_size(file);
}

std::uint64_t codex_sessions(const fs::path& home, std::uint64_t bytes, std::mt19937_64& rng) {
  std::uint64_t written = 0;
  for (int s = 0; written < bytes; ++s) {
    const fs::path file = home / ".codex/sessions/2025/03/01" / ("rollout-2025-03-01T10-00-00-" + std::to_string(s) + ".jsonl");
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << json{{"type", "session_meta"}, {"payload", {{"id", std::to_string(s)}, {"cwd", "/home/ana/code/shop"}}}}.dump() << "\n";
    for (int turn = 0; turn < 100; ++turn) {
      const std::string u = json{{"timestamp", "2025-03-01T10:00:00Z"}, {"type", "response_item"},
                                 {"payload", {{"type", "message"}, {"role", "user"},
                                              {"content", json::array({{{"type", "input_text"}, {"text", typed(static_cast<std::size_t>(turn))}}})}}}}
                                .dump();
      const std::string o = json{{"type", "response_item"},
                                 {"payload", {{"type", "function_call_output"}, {"output", filler(rng, 4000)}}}}
                                .dump();
      out << u << "\n" << o << "\n";
      written += u.size() + o.size() + 2;
    }
  }
  return written;
}

// Reads every file below `root` once, as the floor any reader pays.
std::uint64_t read_once(const fs::path& root) {
  std::uint64_t total = 0;
  std::vector<char> buf(std::size_t{1} << 20);
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    const int fd = ::open(e.path().c_str(), O_RDONLY);
    if (fd < 0) continue;
    ssize_t n;
    while ((n = ::read(fd, buf.data(), buf.size())) > 0) total += static_cast<std::uint64_t>(n);
    ::close(fd);
  }
  return total;
}

}  // namespace

void bench_tool_texts_home(const fs::path& dir, double scale) {
  const fs::path home = dir / "tool-home";
  fs::create_directories(home);
  ::setenv("HOME", home.c_str(), 1);
  for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "HISTFILE", "CODEX_HOME", "CLAUDE_CONFIG_DIR"}) ::unsetenv(v);
  platform::select_layout(&platform::LINUX_LAYOUT);
  std::mt19937_64 rng(28);
  const auto t0 = WallClock::now();
  testing::write_ai_tool_home(home);  // the 21 places of the tests, overwritten below where they grow
  const auto mb = [](std::uint64_t b) { return static_cast<double>(b) / 1e6; };
  const std::uint64_t claude = claude_transcripts(home, static_cast<std::uint64_t>(50e6 * scale), rng);
  const std::uint64_t cursor =
      cursor_state(home / ".config/Cursor/User/globalStorage/state.vscdb", static_cast<std::uint64_t>(20e6 * scale), rng);
  const auto lines = static_cast<std::size_t>(100'000 * scale);
  const std::uint64_t shells = shell_history(home / ".bash_history", lines, 'b') +
                               shell_history(home / ".zsh_history", lines, 'z') +
                               shell_history(home / ".local/share/fish/fish_history", lines, 'f');
  const std::uint64_t codex = codex_sessions(home, static_cast<std::uint64_t>(10e6 * scale), rng);
  std::printf("\nAI tools' own files (--scale=%.2f): Claude Code transcripts %.0f MB, Cursor state.vscdb %.0f MB, "
              "bash/zsh/fish %zu lines each (%.0f MB), Codex sessions %.0f MB; built in %.1f s\n",
              scale, mb(claude), mb(cursor), lines, mb(shells), mb(codex), seconds_since(t0));

  for (int round = 0; round < 2; ++round) {
    const auto t1 = WallClock::now();
    const std::uint64_t bytes = read_once(home);
    const double floor = seconds_since(t1);
    const auto t2 = WallClock::now();
    const ai_tools::TypedTexts texts = ai_tools::read_typed_texts(WallClock::now() + std::chrono::seconds(8));
    const double readers = seconds_since(t2);
    std::printf("  %s: reading every file once %.3f s (%.0f MB); read_typed_texts %.3f s, %zu texts from %llu files, "
                "complete=%s; ratio %.2fx\n",
                round == 0 ? "first " : "second", floor, mb(bytes), readers, texts.texts.size(),
                static_cast<unsigned long long>(texts.files_read), texts.complete ? "yes" : "no", readers / floor);
  }
  EventBus bus;
  const classifier::Classifier no_model = [](const std::string&, prompt_scan::Deadline) { return std::nullopt; };
  const auto t3 = WallClock::now();
  const auto scan = prompt_scan::run_scan(100, false, bus, no_model);
  std::printf("  run_scan on this home: %.2f s (budget 8 s), complete=%s, %llu files, %zu findings shown\n",
              seconds_since(t3), scan.complete ? "yes" : "no", static_cast<unsigned long long>(scan.total_files_scanned),
              scan.flagged.size());
  for (const auto& w : scan.warnings) std::printf("    warning: %s\n", w.c_str());
  platform::select_layout(nullptr);
}

}  // namespace cw::bench
