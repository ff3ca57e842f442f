// Benchmark of the full scan (`clearwarden scan --json`, run as its own
// process) on the generated heavy home at several scales, against two
// floors:
// - copy and read: what any reader that opens foreign databases only through
//   private copies pays at least: `cp` of every store once (one process)
//   plus Debian's sqlite3 tool reading each table the scan reads with one
//   aggregate over every column of every row (count and summed byte
//   lengths), one process per store, one after another on one core (their
//   times added up, their peak the largest);
//   goals: wall <= 1.0x, CPU <= 2x, peak <= 128 MB;
// - read once: `cat` of every file in that home to /dev/null (the home holds
//   only stores the scan reads).
// Prints wall time, CPU time (user + system of the process) and peak memory
// (maximum resident set) of each, the scan's ratios against both, and from
// one more scan run under strace the threads it created (goal <= 2x the
// cores it may use) and whether its prompt scan completed.
//   scan_bench [--scale=F | --scales=F,G,...] [--keep] [DIR]
// The scales default to 1, 4 and 10. Builds each home in DIR (default: the
// temporary folder) and removes it afterwards (with --keep: builds the first,
// prints its path and measures nothing, for profiling the scan by hand). The
// page cache is warm for all (one scan runs first): the figures compare
// work, not the disk.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

#include "base/json.h"
#include "base/platform.h"
#include "support/heavy_home.h"
#include "support/sqlite_tool.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using WallClock = std::chrono::steady_clock;

struct Run {
  double wall = 0;  // seconds
  double cpu = 0;   // seconds, user + system
  double peak_mb = 0;
  int status = -1;
};

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// Runs `argv` with standard output to `out` (default /dev/null) and measures it.
Run measure(const std::vector<std::string>& args, const std::string& out = "/dev/null") {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  Run r;
  pid_t pid = -1;
  const auto t0 = WallClock::now();
  if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) {
    std::perror("posix_spawn");
    std::exit(1);
  }
  rusage use{};
  ::wait4(pid, &r.status, 0, &use);
  r.wall = std::chrono::duration<double>(WallClock::now() - t0).count();
  posix_spawn_file_actions_destroy(&fa);
  r.cpu = seconds(use.ru_utime) + seconds(use.ru_stime);
  r.peak_mb = static_cast<double>(use.ru_maxrss) / 1024.0;
  return r;
}

// The tables the scan reads in each kind of store, by the store's file name.
struct StoreTables {
  std::string_view file;
  std::vector<std::string_view> tables;
};
const StoreTables STORE_TABLES[] = {
    {"History", {"urls", "keyword_search_terms"}},
    {"Cookies", {"cookies"}},
    {"Login Data", {"logins"}},
    {"Web Data", {"autofill"}},
    {"places.sqlite", {"moz_places"}},
    {"History.db", {"history_items", "history_visits"}},
};

// The cores this process may run on.
std::size_t usable_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return ::sched_getaffinity(0, sizeof set, &set) == 0 ? static_cast<std::size_t>(CPU_COUNT(&set)) : 1;
}

// `args` pinned to the first core this process may use (taskset), so that a
// floor runs on one core whatever the tool does.
std::vector<std::string> on_one_core(std::vector<std::string> args) {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0 || ::access("/usr/bin/taskset", X_OK) != 0) return args;
  int first = 0;
  while (first < CPU_SETSIZE && !CPU_ISSET(first, &set)) ++first;
  args.insert(args.begin(), {"/usr/bin/taskset", "-c", std::to_string(first)});
  return args;
}

// One scan under strace: the threads it created (clone calls with
// CLONE_THREAD, every process of the run followed); and the JSON document
// of the last measured run (left in dir/scan.json).
struct Traced {
  long threads = -1;  // -1: strace is not available
  cw::Json doc;
};

Traced traced_scan(const std::vector<std::string>& scan, const fs::path& dir) {
  Traced t;
  const fs::path trace = dir / "scan.strace", out = dir / "scan.json";
  if (::access("/usr/bin/strace", X_OK) == 0) {
    // Only the clone calls stop the traced process (seccomp-bpf), so the
    // run is timed much as an untraced one.
    std::vector<std::string> args{"/usr/bin/strace", "-f", "-qq", "--seccomp-bpf", "-e", "trace=clone,clone3",
                                  "-e", "signal=none", "-o", trace.string()};
    args.insert(args.end(), scan.begin(), scan.end());
    measure(args, "/dev/null");
    std::ifstream in(trace);
    t.threads = 0;
    for (std::string line; std::getline(in, line);)
      if (line.find("CLONE_THREAD") != std::string::npos) ++t.threads;
  }
  // The document of the last measured (untraced) run.
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  t.doc = cw::Json::parse(text.str(), nullptr, false);
  return t;
}

// One aggregate that reads every column of every row of `table` in the
// database `db` ("SELECT count(*), sum(length(CAST(c AS BLOB))), ... FROM t").
std::string whole_table_aggregate(const fs::path& db, std::string_view table) {
  std::string sql = "SELECT count(*)";
  sqlite3* conn = nullptr;
  if (sqlite3_open_v2(db.c_str(), &conn, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    const std::string info = "PRAGMA table_info(\"" + std::string(table) + "\")";
    if (sqlite3_prepare_v2(conn, info.c_str(), -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW)
        sql += ", sum(length(CAST(\"" + std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))) +
               "\" AS BLOB)))";
    sqlite3_finalize(st);
  }
  sqlite3_close(conn);
  return sql + " FROM \"" + std::string(table) + "\";";
}

// `cp` of every store into `copies` (one process, the home's folders kept),
// then one sqlite3 process per copy with one whole-table aggregate per table. `copy_part` gets the cp's own figures.
Run copy_and_read_floor(const fs::path& home, const std::vector<fs::path>& stores, const fs::path& copies,
                        Run& copy_part) {
  std::vector<std::string> cp{"cp", "--parents", "--"};
  for (const auto& f : stores) cp.push_back(fs::relative(f, home).string());
  cp.push_back(copies.string());
  const fs::path was = fs::current_path();
  fs::current_path(home);
  Run total = measure(on_one_core(cp));
  fs::current_path(was);
  copy_part = total;
  for (const auto& f : stores) {
    const std::string name = f.filename().string();
    for (const auto& kind : STORE_TABLES) {
      if (kind.file != name) continue;
      const fs::path copy = copies / fs::relative(f, home);
      std::vector<std::string> tool{cw::bench::SQLITE3_TOOL, "-readonly", copy.string()};
      for (const auto table : kind.tables) tool.push_back(whole_table_aggregate(copy, table));
      const Run r = measure(on_one_core(tool));
      total.wall += r.wall;
      total.cpu += r.cpu;
      total.peak_mb = std::max(total.peak_mb, r.peak_mb);
    }
  }
  return total;
}

Run median(std::vector<Run> runs) {
  auto mid = [&](auto field) {
    std::vector<double> v;
    for (const auto& r : runs) v.push_back(r.*field);
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  Run m;
  m.wall = mid(&Run::wall);
  m.cpu = mid(&Run::cpu);
  m.peak_mb = mid(&Run::peak_mb);
  m.status = runs.front().status;
  return m;
}

// Builds the heavy home at `scale` in `dir`, measures and prints; returns
// false with --keep (the home is left for profiling).
bool bench_scale(const fs::path& base, double scale, bool keep) {
  const fs::path dir = base / ("cw-scan-bench-" + std::to_string(::getpid()) + "-" + std::to_string(scale));
  const fs::path home = dir / "home", tmp = dir / "tmp";
  fs::create_directories(home);
  fs::create_directories(tmp);
  const fs::path cli = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "clearwarden";
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("CLEARWARDEN_LAYOUT", "macos", 1);  // the heavy home is Mac-shaped
  ::setenv("TMPDIR", tmp.c_str(), 1);          // the scan's copies go here

  const auto t0 = WallClock::now();
  cw::bench::build_heavy_home(home, cw::bench::heavy_sizes(scale));
  std::vector<std::string> cat{"cat", "--"};
  std::vector<fs::path> stores;
  std::uintmax_t bytes = 0;
  for (const auto& e : fs::recursive_directory_iterator(home)) {
    if (!e.is_regular_file()) continue;
    cat.push_back(e.path().string());
    bytes += e.file_size();
    for (const auto& kind : STORE_TABLES)
      if (e.path().filename() == kind.file) stores.push_back(e.path());
  }
  std::printf("\nheavy home (--scale=%.2f): %zu files, %.1f MB, built in %.1f s\n", scale, cat.size() - 2,
              static_cast<double>(bytes) / 1e6, std::chrono::duration<double>(WallClock::now() - t0).count());

  if (keep) {
    std::printf("kept: HOME=%s TMPDIR=%s CLEARWARDEN_LAYOUT=macos\n", home.c_str(), tmp.c_str());
    return false;
  }
  const std::vector<std::string> scan{cli.string(), "scan", "--json"};
  const fs::path copies = dir / "floor-copies";
  fs::create_directories(copies);
  measure(scan);  // warms the page cache for all
  std::vector<Run> floors, copy_floors, copy_parts, scans;
  // The largest homes take long to copy and read: one round there.
  const int rounds = scale >= 8 ? 1 : 3;
  for (int i = 0; i < rounds; ++i) {
    floors.push_back(measure(cat));
    copy_parts.emplace_back();
    copy_floors.push_back(copy_and_read_floor(home, stores, copies, copy_parts.back()));
    fs::remove_all(copies);
    fs::create_directories(copies);
    scans.push_back(measure(scan, (dir / "scan.json").string()));
  }
  const Traced traced = traced_scan(scan, dir);
  const Run f = median(floors), c = median(copy_floors), cp = median(copy_parts), s = median(scans);
  double load[3] = {0, 0, 0};
  ::getloadavg(load, 3);
  std::printf("median of %d runs                     wall s    CPU s   peak MB   (load average %.2f %.2f %.2f)\n",
              rounds, load[0], load[1], load[2]);
  std::printf("  copy-and-read floor (cp + sqlite3) %6.2f  %7.2f  %8.1f   (%zu stores, on one core)\n", c.wall, c.cpu,
              c.peak_mb, stores.size());
  std::printf("    of which the copy (cp)          %7.2f  %7.2f  %8.1f\n", cp.wall, cp.cpu, cp.peak_mb);
  std::printf("  read-once floor (cat)             %7.2f  %7.2f  %8.1f\n", f.wall, f.cpu, f.peak_mb);
  std::printf("  clearwarden scan                  %7.2f  %7.2f  %8.1f   (exit status %d, %zu usable cores)\n", s.wall,
              s.cpu, s.peak_mb, WIFEXITED(s.status) ? WEXITSTATUS(s.status) : -1, usable_cores());
  std::printf("  scan / copy-and-read floor: wall %.2fx (goal <= 1.0x), CPU %.2fx (goal <= 2x); peak %.1f MB (goal <= 128 MB)\n",
              s.wall / c.wall, s.cpu / std::max(c.cpu, 1e-3), s.peak_mb);
  std::printf("  scan / read-once floor (cat): wall %.2fx, CPU %.2fx\n", s.wall / f.wall, s.cpu / std::max(f.cpu, 1e-3));
  if (traced.threads >= 0)
    std::printf("  threads created by one scan: %ld (goal <= %zu, twice the usable cores)\n", traced.threads,
                2 * usable_cores());
  else
    std::printf("  threads created: not measured (no strace)\n");
  const cw::Json* prompts = traced.doc.is_object() && traced.doc.contains("ai_prompts") ? &traced.doc["ai_prompts"] : nullptr;
  if (prompts != nullptr && prompts->is_object()) {
    std::printf("  prompt scan complete: %s; %llu files\n", prompts->value("complete", false) ? "yes" : "no",
                static_cast<unsigned long long>(prompts->value("total_files_scanned", 0ull)));
    if (prompts->contains("warnings") && (*prompts)["warnings"].is_array())
      for (const auto& w : (*prompts)["warnings"]) std::printf("    warning: %s\n", w.get<std::string>().c_str());
  }
  std::size_t left = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(tmp)) ++left;
  std::printf("  copies left in the temporary folder after the runs: %zu\n", left);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return true;
}

// "--scales=1,4,10" taken out of argv; empty when absent.
std::vector<double> take_scales_flag(int& argc, char** argv) {
  std::vector<double> scales;
  int out = 0;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--scales=", 9) == 0) {
      std::stringstream list(argv[i] + 9);
      for (std::string item; std::getline(list, item, ',');) scales.push_back(std::atof(item.c_str()));
    } else {
      argv[out++] = argv[i];
    }
  }
  argc = out;
  return scales;
}

}  // namespace

int main(int argc, char** argv) {
  bool given_scale = false;
  for (int i = 1; i < argc; ++i) given_scale = given_scale || std::strncmp(argv[i], "--scale=", 8) == 0;
  std::vector<double> scales = take_scales_flag(argc, argv);
  const double scale = cw::bench::take_scale_flag(argc, argv);
  if (given_scale) scales.insert(scales.begin(), scale);
  if (scales.empty()) scales = {1, 4, 10};
  bool keep = false;
  if (argc > 1 && std::string_view(argv[1]) == "--keep") {
    keep = true;
    --argc;
    ++argv;
  }
  if (argc > 2 || (argc > 1 && argv[1][0] == '-')) {
    std::fprintf(stderr, "usage: scan_bench [--scale=F | --scales=F,G,...] [--keep] [FOLDER]\n");
    return 2;
  }
  const fs::path base = argc > 1 ? fs::path(argv[1]) : cw::platform::temp_dir();
  for (const double sc : scales)
    if (!bench_scale(base, sc, keep)) break;
  return 0;
}
