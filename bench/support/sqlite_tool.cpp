#include "support/sqlite_tool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

extern char** environ;

namespace cw::bench {

ToolRun prepare_tool_run(const fs::path& store, const fs::path& dir, const std::vector<std::string>& statements) {
  fs::create_directories(dir);
  ToolRun run{dir / store.filename(), dir / "statements.sql"};
  fs::copy_file(store, run.copy, fs::copy_options::overwrite_existing);
  std::ofstream out(run.script);
  for (const auto& s : statements) out << s << ";\n";
  return run;
}

void run_sqlite3_tool(const ToolRun& run) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, run.script.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string copy = run.copy.string();
  char* argv[] = {const_cast<char*>("sqlite3"), const_cast<char*>("-readonly"), const_cast<char*>("-batch"),
                  copy.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, SQLITE3_TOOL, &actions, nullptr, argv, environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
}

double take_scale_flag(int& argc, char** argv) {
  double scale = 1.0;
  int out = 0;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--scale=", 8) == 0) scale = std::atof(argv[i] + 8);
    else argv[out++] = argv[i];
  }
  argc = out;
  return scale;
}

}  // namespace cw::bench
