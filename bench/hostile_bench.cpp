// Hostile input in bounded time and memory:
//  1. a 1 MiB LevelDB table whose index points thousands of times at one
//     Snappy block that claims 16 MiB and fails only after writing nearly
//     all of it: the prompt scan's pass over the file (extract_stored_file),
//     against the same pass over an honest table of the same size;
//  2. a Chrome history store holding 8 rows whose titles, addresses and
//     search terms are 100 MB each: `clearwarden scan --json` on a home with
//     only that store, against the same scan with the rows' texts short.
// Prints wall time, CPU time and peak memory (maximum resident set) of each,
// the report's size, and the ratios against the honest twin; the goal is a
// hostile input costing no more than a few times its honest twin, and a scan
// staying under 128 MB.
//   hostile_bench [DIR]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <snappy.h>

#include "../tests/decoders/format_writers.h"
#include "base/platform.h"
#include "decoders/crc32c.h"
#include "fixtures/browser_fixtures.h"
#include "scans/prompt_scan/extract.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using WallClock = std::chrono::steady_clock;
using namespace cw::decoders;
using namespace cw::decoders::testing;

constexpr std::size_t MIB = std::size_t{1} << 20;

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

double cpu_now() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return seconds(u.ru_utime) + seconds(u.ru_stime);
}

// 16 MiB of zeros, Snappy-compressed, with a header claiming one byte more:
// decompressing writes all 16 MiB and then fails.
std::string lying_block() {
  const std::string zeros(16 * MIB, '\0');
  std::string packed;
  snappy::Compress(zeros.data(), zeros.size(), &packed);
  // Replace the length varint at the front with 16 MiB + 1.
  std::size_t header = 0;
  while (static_cast<unsigned char>(packed[header]) & 0x80) ++header;
  std::string out;
  put_varint(out, 16 * MIB + 1);
  out.append(packed, header + 1, std::string::npos);
  return out;
}

// Rows of the honest table: text that compresses about as well as prose.
std::string row_text(int i) {
  std::string t = "row " + std::to_string(i) + ":";
  std::uint64_t x = static_cast<std::uint64_t>(i) * 2654435761u + 1;
  while (t.size() < 200) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    t += static_cast<char>('a' + (x >> 59) % 26);
    if ((x >> 40) % 6 == 0) t += ' ';
  }
  return t;
}
// About the stored size of the first `rows` rows (200-byte values, half
// kept by compression).
std::size_t w_size(int rows) { return static_cast<std::size_t>(rows) * 120; }

void bench_table() {
  const std::string lie = lying_block();
  const std::size_t entries = (MIB - lie.size()) / 16;
  const std::string hostile = table_pointing_at(lie, 1, entries);
  // The honest twin: a real table of the same size, rows of text in 4 KiB
  // Snappy blocks.
  TableWriter w({1, 4096, 16});
  for (int i = 0; w_size(i) < MIB; ++i) w.add("key" + std::to_string(1000000 + i), 1, false, row_text(i));
  const std::string honest = w.finish();
  const cw::prompt_scan::SourceTag tag{"bench", "Bench", "x"};
  auto run = [&](const std::string& bytes) {
    cw::prompt_scan::AiPromptScan scan;
    const auto t0 = WallClock::now();
    const double c0 = cpu_now();
    cw::prompt_scan::extract_stored_file(bytes, "000005.ldb", tag, {}, scan,
                                         WallClock::now() + std::chrono::hours(24));
    return std::pair{std::chrono::duration<double>(WallClock::now() - t0).count(), cpu_now() - c0};
  };
  const auto [hw, hc] = run(hostile);
  const auto [ow, oc] = run(honest);
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  std::printf("LevelDB table of %.2f MiB, %zu index entries, each at a block claiming 16 MiB:\n",
              static_cast<double>(hostile.size()) / MIB, entries);
  std::printf("  hostile: wall %8.3f s, CPU %8.3f s\n  honest:  wall %8.3f s, CPU %8.3f s   (a real table of %.2f MiB)\n",
              hw, hc, ow, oc, static_cast<double>(honest.size()) / MIB);
  std::printf("  hostile / honest: wall %.1fx; peak memory of this process so far %.1f MB\n",
              hw / std::max(ow, 1e-6), static_cast<double>(u.ru_maxrss) / 1024.0);
}

struct Run {
  double wall = 0, cpu = 0, peak_mb = 0;
  std::uintmax_t out_bytes = 0;
};

Run measure(const std::vector<std::string>& args, const fs::path& out) {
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
  int status = 0;
  rusage use{};
  ::wait4(pid, &status, 0, &use);
  r.wall = std::chrono::duration<double>(WallClock::now() - t0).count();
  posix_spawn_file_actions_destroy(&fa);
  r.cpu = seconds(use.ru_utime) + seconds(use.ru_stime);
  r.peak_mb = static_cast<double>(use.ru_maxrss) / 1024.0;
  r.out_bytes = fs::file_size(out);
  return r;
}

Run scan_home_with_rows(const fs::path& dir, std::size_t text_bytes) {
  const fs::path home = dir / ("home-" + std::to_string(text_bytes)), tmp = dir / "tmp";
  fs::create_directories(tmp);
  const fs::path history = home / "Library/Application Support/Google/Chrome/Default/History";
  fs::create_directories(history.parent_path());
  // Written by a child process: the scan below is started with posix_spawn,
  // and a child's peak memory starts from its parent's, which must stay
  // small for the figure to be the scan's own.
  const pid_t writer = ::fork();
  if (writer == 0) {
    auto db = cw::fixtures::create_chromium_history(history);
    for (int i = 0; i < 8; ++i) {
      const std::string text = "row " + std::to_string(i) + " " + std::string(text_bytes, static_cast<char>('a' + i));
      const auto id = cw::fixtures::add_chromium_url(
          db, {"https://example.test/" + text, text, 1, cw::fixtures::chromium_time(1700000000 + i)});
      cw::fixtures::add_chromium_search(db, id, text);
    }
    db.close();
    ::_exit(0);
  }
  int written = 0;
  ::waitpid(writer, &written, 0);
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("CLEARWARDEN_LAYOUT", "macos", 1);
  ::setenv("TMPDIR", tmp.c_str(), 1);
  const fs::path cli = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "clearwarden";
  const Run r = measure({cli.string(), "scan", "--json"}, dir / "report.json");
  fs::remove_all(home);
  return r;
}

void bench_huge_rows(const fs::path& dir) {
  const Run huge = scan_home_with_rows(dir, 100 * 1000 * 1000);
  const Run small = scan_home_with_rows(dir, 100);
  std::printf("\nChrome history with 8 rows whose title, address and search term are 100 MB each:\n");
  std::printf("  huge rows:  wall %7.2f s, CPU %7.2f s, peak %8.1f MB, report %10ju bytes\n", huge.wall, huge.cpu,
              huge.peak_mb, huge.out_bytes);
  std::printf("  short rows: wall %7.2f s, CPU %7.2f s, peak %8.1f MB, report %10ju bytes\n", small.wall, small.cpu,
              small.peak_mb, small.out_bytes);
  std::printf("  huge / short: wall %.1fx, peak %.1fx (goal: peak <= 128 MB)\n", huge.wall / std::max(small.wall, 1e-3),
              huge.peak_mb / std::max(small.peak_mb, 1e-3));
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path dir = (argc > 1 ? fs::path(argv[1]) : cw::platform::temp_dir()) /
                       ("cw-hostile-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  double load[3] = {0, 0, 0};
  ::getloadavg(load, 3);
  std::printf("(load average %.2f %.2f %.2f)\n", load[0], load[1], load[2]);
  // The scans first: the table pass runs in this process and raises its peak.
  bench_huge_rows(dir);
  bench_table();
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
