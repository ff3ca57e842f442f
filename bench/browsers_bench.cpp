// The browser inventory on a heavy user's home (five Chromium-family
// profiles with 100,000 URLs and 50,000 cookies each, Safari with 300,000
// visits, Firefox with 100,000 places) against the baseline "sqlite3 tool":
// the command-line sqlite3 running the same statements on copies of the
// same files. Prints both times and their ratio (goal: at most 1.5).
//   browsers_bench [--scale=F] [--snapshots=DIR] [benchmark flags]
// F multiplies the sizes. Snapshots go to the benchmark's own temporary
// folder, or to a private folder inside DIR (for example a memory-backed one).
// Writes only its own temporary folder, which it deletes at the end.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/platform.h"
#include "base/scan_progress.h"
#include "scans/inventory/multi_scan.h"
#include "scans/inventory/chromium_profile.h"
#include "scans/inventory/safari_firefox.h"
#include "base/snapshot.h"
#include "browsers/history.h"
#include "browsers/stores.h"
#include "support/heavy_home.h"
#include "support/sqlite_tool.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// CPU seconds (user + system) of this process or of its waited-for children.
double cpu_seconds(int who) {
  rusage u{};
  getrusage(who, &u);
  auto secs = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return secs(u.ru_utime) + secs(u.ru_stime);
}

std::vector<cw::bench::ToolRun> g_baseline;
std::vector<fs::path> g_stores;
double g_scan_seconds = 0, g_tool_seconds = 0;
double g_scan_cpu = 0, g_tool_cpu = 0;
int g_scan_runs = 0, g_tool_runs = 0;
cw::inventory::MultiScan g_last;

std::vector<std::string> statements_for(const fs::path& file) {
  using namespace cw::browsers;
  constexpr std::uint64_t recent = cw::inventory::RECENT_MAX;
  const std::string name = file.filename().string();
  if (name == "History")
    return {std::string(SQL_HISTORY_SPAN), std::string(SQL_HISTORY_SITES), history_rows_sql(Engine::Chromium, recent),
            std::string(SQL_HISTORY_SEARCHES)};
  if (name == "Cookies") return {std::string(SQL_COOKIE_HOSTS)};
  if (name == "Login Data") return {std::string(SQL_LOGIN_COUNT)};
  if (name == "Web Data") return {std::string(SQL_AUTOFILL_COUNT)};
  if (name == "History.db")
    return {std::string(SQL_SAFARI_SPAN), std::string(SQL_SAFARI_SITES), history_rows_sql(Engine::Safari, recent)};
  return {std::string(SQL_FIREFOX_SPAN), std::string(SQL_FIREFOX_SITES), history_rows_sql(Engine::Firefox, recent)};
}

void BM_ScanBrowsers(benchmark::State& state) {
  cw::EventBus bus;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const double c0 = cpu_seconds(RUSAGE_SELF);
    g_last = cw::inventory::scan_browsers(bus);
    g_scan_cpu += cpu_seconds(RUSAGE_SELF) - c0;
    g_scan_seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    ++g_scan_runs;
    benchmark::DoNotOptimize(g_last.total_history);
  }
}

// The part of the inventory that is only copying: every store snapshotted
// and deleted, nothing read.
void BM_SnapshotsOnly(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& f : g_stores) {
      auto copied = cw::snapshot_db(f);
      if (copied.ok) cw::remove_snapshot(copied.value);
    }
  }
}

void BM_Sqlite3Tool(benchmark::State& state) {
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const double c0 = cpu_seconds(RUSAGE_CHILDREN);
    for (const auto& run : g_baseline) cw::bench::run_sqlite3_tool(run);
    g_tool_cpu += cpu_seconds(RUSAGE_CHILDREN) - c0;
    g_tool_seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    ++g_tool_runs;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const double scale = cw::bench::take_scale_flag(argc, argv);
  std::string snapshots_in;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--snapshots=", 12) == 0) snapshots_in = argv[i] + 12;
    else args.push_back(argv[i]);
  }
  if (access(cw::bench::SQLITE3_TOOL, X_OK) != 0) {
    std::fprintf(stderr, "the sqlite3 tool (%s) is needed for the baseline\n", cw::bench::SQLITE3_TOOL);
    return 1;
  }
  char pattern[] = "/tmp/cw_browsers_bench_XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path root = pattern;
  const fs::path home = root / "home";
  fs::path tmp = root / "tmp";
  if (!snapshots_in.empty()) {
    std::string p = (fs::path(snapshots_in) / "cw_browsers_bench_XXXXXX").string();
    if (mkdtemp(p.data()) != nullptr) tmp = p;
  }
  fs::create_directories(tmp);
  std::printf("snapshots in %s\n", tmp.c_str());

  const auto sizes = cw::bench::heavy_sizes(scale);
  const auto t0 = Clock::now();
  const auto files = cw::bench::build_heavy_home(home, sizes);
  g_stores = files;
  std::uintmax_t bytes = 0;
  for (const auto& f : files) bytes += fs::file_size(f);
  std::printf("heavy home (scale %.2f): %zu stores, %.1f MB, generated in %.1f s\n", scale, files.size(),
              static_cast<double>(bytes) / 1e6, std::chrono::duration<double>(Clock::now() - t0).count());

  // The baseline reads copies made beforehand (the inventory makes its own).
  for (std::size_t i = 0; i < files.size(); ++i)
    g_baseline.push_back(
        cw::bench::prepare_tool_run(files[i], root / "copies" / std::to_string(i), statements_for(files[i])));

  setenv("HOME", home.c_str(), 1);

  ::setenv("CLEARWARDEN_LAYOUT", "macos", 1);  // the heavy home is Mac-shaped
  setenv("TMPDIR", tmp.c_str(), 1);
  benchmark::RegisterBenchmark("scan_browsers", BM_ScanBrowsers)->Unit(benchmark::kMillisecond)->Iterations(5);
  benchmark::RegisterBenchmark("snapshots_only (part of scan_browsers)", BM_SnapshotsOnly)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(5);
  benchmark::RegisterBenchmark("sqlite3_tool (baseline)", BM_Sqlite3Tool)->Unit(benchmark::kMillisecond)->Iterations(5);
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  if (g_scan_runs > 0 && g_tool_runs > 0) {
    const double scan = g_scan_seconds / g_scan_runs, tool = g_tool_seconds / g_tool_runs;
    std::printf("\nwall time: scan_browsers %.0f ms, sqlite3 tool %.0f ms: ratio %.2f (goal <= 1.50)\n", scan * 1e3,
                tool * 1e3, scan / tool);
    const double scan_cpu = g_scan_cpu / g_scan_runs, tool_cpu = g_tool_cpu / g_tool_runs;
    std::printf("cpu time:  scan_browsers %.0f ms, sqlite3 tool %.0f ms: ratio %.2f\n", scan_cpu * 1e3,
                tool_cpu * 1e3, scan_cpu / tool_cpu);
    std::printf("inventory: %llu history entries, %llu cookies (%llu tracker), %u browsers installed\n",
                static_cast<unsigned long long>(g_last.total_history),
                static_cast<unsigned long long>(g_last.total_cookies),
                static_cast<unsigned long long>(g_last.total_third_party), g_last.installed_count);
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  fs::remove_all(tmp, ec);
  return 0;
}
