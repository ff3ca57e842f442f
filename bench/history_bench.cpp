// The history classification run (no model) on the heavy user's home: up to
// 20,000 rows from each of seven stores, against the baseline "sqlite3 tool"
// reading the same rows with the same statements from copies of the same
// files. Prints both times and their ratio (goal: below 2.0).
//   history_bench [--scale=F] [benchmark flags]
// Writes only its own temporary folder, which it deletes at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "classifier/locate.h"
#include "browsers/history.h"
#include "scans/history_run/history_run.h"
#include "support/heavy_home.h"
#include "support/sqlite_tool.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::vector<cw::bench::ToolRun> g_baseline;
double g_run_seconds = 0, g_tool_seconds = 0;
int g_runs = 0, g_tool_runs = 0;
cw::history_run::ClassificationResult g_last;

const std::vector<std::string>& statements_for(const fs::path& file) {
  using cw::browsers::Engine;
  using cw::browsers::history_rows_sql;
  constexpr auto limit = cw::history_run::HISTORY_ROW_LIMIT;
  static const std::vector<std::string> chromium = {history_rows_sql(Engine::Chromium, limit)};
  static const std::vector<std::string> safari = {history_rows_sql(Engine::Safari, limit)};
  static const std::vector<std::string> firefox = {history_rows_sql(Engine::Firefox, limit)};
  const std::string name = file.filename().string();
  return name == "History" ? chromium : name == "History.db" ? safari : firefox;
}

void BM_ClassifyHistory(benchmark::State& state) {
  for (auto _ : state) {
    const auto t0 = Clock::now();
    // No model: the benchmark measures reading and matching.
    g_last = cw::history_run::classify_history(8, nullptr, [](const std::string&, cw::classifier::Clock::time_point) {
      return std::optional<cw::classifier::ClassifyResponse>();
    });
    g_run_seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    ++g_runs;
    benchmark::DoNotOptimize(g_last.total_urls_scanned);
  }
}

void BM_Sqlite3Tool(benchmark::State& state) {
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (const auto& b : g_baseline) cw::bench::run_sqlite3_tool(b);
    g_tool_seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    ++g_tool_runs;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const double scale = cw::bench::take_scale_flag(argc, argv);
  if (access(cw::bench::SQLITE3_TOOL, X_OK) != 0) {
    std::fprintf(stderr, "the sqlite3 tool is needed for the baseline\n");
    return 1;
  }
  char pattern[] = "/tmp/cw_history_bench_XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path root = pattern;
  const fs::path home = root / "home";
  fs::create_directories(root / "tmp");
  const auto files = cw::bench::build_heavy_home(home, cw::bench::heavy_sizes(scale));
  int i = 0;
  for (const auto& f : files) {
    const std::string name = f.filename().string();
    if (name != "History" && name != "History.db" && name != "places.sqlite") continue;
    g_baseline.push_back(cw::bench::prepare_tool_run(f, root / "copies" / std::to_string(i++), statements_for(f)));
  }
  std::printf("heavy home (scale %.2f): %zu history stores\n", scale, g_baseline.size());

  setenv("HOME", home.c_str(), 1);

  ::setenv("CLEARWARDEN_LAYOUT", "macos", 1);  // the heavy home is Mac-shaped
  setenv("TMPDIR", (root / "tmp").c_str(), 1);
  // No model: the helper is pointed at a path that does not exist.
  cw::classifier::set_sidecar_override_for_tests(root / "no-helper");
  benchmark::RegisterBenchmark("classify_history (no model)", BM_ClassifyHistory)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(5);
  benchmark::RegisterBenchmark("sqlite3_tool (baseline)", BM_Sqlite3Tool)->Unit(benchmark::kMillisecond)->Iterations(5);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  if (g_runs > 0 && g_tool_runs > 0) {
    const double run = g_run_seconds / g_runs, tool = g_tool_seconds / g_tool_runs;
    std::printf("\nclassify_history %.0f ms, sqlite3 tool %.0f ms: ratio %.2f (goal < 2.00)\n", run * 1e3,
                tool * 1e3, run / tool);
    std::printf("rows read: %llu, flagged: %zu\n", static_cast<unsigned long long>(g_last.total_urls_scanned),
                g_last.flagged.size());
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
