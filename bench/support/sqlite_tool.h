// The baseline of the database benchmarks: Debian's sqlite3 command-line
// tool running a script of statements on a copy of a store, rows discarded.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace cw::bench {

namespace fs = std::filesystem;

inline constexpr const char* SQLITE3_TOOL = "/usr/bin/sqlite3";

struct ToolRun {
  fs::path copy;    // a copy of the store, made before timing
  fs::path script;  // the statements, one per line
};

// Copies `store` into `dir` and writes `statements` (each followed by ";")
// beside it.
ToolRun prepare_tool_run(const fs::path& store, const fs::path& dir, const std::vector<std::string>& statements);

// Runs the tool on the copy with the script on standard input; waits for it.
void run_sqlite3_tool(const ToolRun& run);

// Takes "--scale=F" out of argv (F multiplies the generated sizes; 1 when absent).
double take_scale_flag(int& argc, char** argv);

}  // namespace cw::bench
