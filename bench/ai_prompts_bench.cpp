// Benchmark of the prompt scan:
//  1. the printable-run extractor (whole-file read plus extraction) on a
//     50 MiB binary file with embedded sentences, against GNU
//     `strings -a -n 60` on the same file (goal: ratio <= 1.0 in time);
//  2. a full run_scan on a generated heavy home (browser stores plus AI-app
//     caches, IndexedDB, local storage, disk cache and system cache, about
//     2 GiB at --scale=1), printing how much of it the 8-second budget covers;
//  3. the AI tools' own files at realistic sizes (support/tool_texts_home.h),
//     against reading them once, and run_scan over them.
// Builds everything in a scratch folder under the temporary folder, or under
// the folder given as the first argument, and removes it afterwards.
#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "scans/prompt_scan/browser_traces.h"
#include "scans/prompt_scan/extract.h"
#include "scans/prompt_scan/file_read.h"
#include "scans/prompt_scan/prompt_scan.h"
#include "base/platform.h"
#include "support/heavy_home.h"
#include "support/tool_texts_home.h"
#include "support/sqlite_tool.h"
#include "browsers/catalog.h"

namespace {

namespace fs = std::filesystem;
using namespace cw::prompt_scan;
using cw::platform::Loc;
using WallClock = std::chrono::steady_clock;

constexpr std::size_t MIB = std::size_t{1} << 20;

const std::vector<std::string> SENSITIVE = {
    "I need to find a divorce lawyer because my wife wants full custody of the kids",
    "What are the side effects of zoloft and is it safe to take with my other pills",
    "how do I file for bankruptcy if my credit card debt is more than I can pay back",
};
const std::vector<std::string> PLAIN = {
    "Can you help me write a short poem about the sea and the wind for my class",
    "Please summarise this article about the history of the printing press for me",
    "What is the fastest way to sort a list of names in a spreadsheet for my team",
    "Give me three ideas for a birthday dinner that a ten year old would enjoy",
};
const std::vector<std::string> CODE_LINES = {
    R"({"id":"msg_01","role":"assistant","content":[{"type":"text","text":"ok"}],"model":"x"})",
    "function render(state) { return state.items.map((item) => item.value * 2).filter(Boolean); }",
    "    at Object.<anonymous> (/Applications/App.app/Contents/Resources/app.asar/main.js:1:2048)",
};

double seconds_since(WallClock::time_point t0) {
  return std::chrono::duration<double>(WallClock::now() - t0).count();
}

// `size` bytes of binary noise with sentences, code lines and short strings
// spread through it; `sentences` prompts in all, one in `sensitive_every`
// touching a sensitive topic.
std::string binary_blob(std::size_t size, std::size_t sentences, std::uint64_t seed, std::size_t sensitive_every) {
  std::mt19937_64 rng(seed);
  std::string out(size, '\0');
  for (std::size_t i = 0; i + 8 <= size; i += 8) {
    const std::uint64_t r = rng();
    std::memcpy(out.data() + i, &r, 8);
  }
  const std::size_t stride = size / (sentences + 1);
  for (std::size_t k = 0; k < sentences; ++k) {
    const std::string& sentence =
        k % sensitive_every == 0 ? SENSITIVE[k / sensitive_every % SENSITIVE.size()] : PLAIN[k % PLAIN.size()];
    std::string piece = std::string(1, '\0') + sentence + " #" + std::to_string(k) + '\0';
    if (k % 3 == 0) piece += CODE_LINES[k % CODE_LINES.size()] + '\n';
    piece += "Content-Type: text/plain\r\nETag: \"abc\"\r\n";  // short runs
    const std::size_t at = (k + 1) * stride;
    if (at + piece.size() < size) out.replace(at, piece.size(), piece);
  }
  return out;
}

void write_bytes(const fs::path& file, std::string_view bytes) {
  fs::create_directories(file.parent_path());
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  for (std::size_t off = 0; fd >= 0 && off < bytes.size();) {
    const ssize_t w = ::write(fd, bytes.data() + off, bytes.size() - off);
    if (w <= 0) break;
    off += static_cast<std::size_t>(w);
  }
  if (fd >= 0) ::close(fd);
}

struct Timing {
  double wall = 1e9;
  double cpu = 1e9;  // user + system
  void keep_best(double w, double c) {
    wall = std::min(wall, w);
    cpu = std::min(cpu, c);
  }
};

double process_cpu_seconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double children_cpu_seconds() {
  rusage ru{};
  ::getrusage(RUSAGE_CHILDREN, &ru);
  auto sec = [](const timeval& tv) { return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) * 1e-6; };
  return sec(ru.ru_utime) + sec(ru.ru_stime);
}

// Wall and CPU time of a shell command (the shell's own start-up included).
std::pair<double, double> time_shell(const std::string& cmd) {
  const double c0 = children_cpu_seconds();
  const auto t0 = WallClock::now();
  if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", cmd.c_str());
  return {seconds_since(t0), children_cpu_seconds() - c0};
}

void bench_extractor(const fs::path& dir) {
  constexpr std::size_t SIZE = 50 * MIB;
  const fs::path file = dir / "blob.bin";
  write_bytes(file, binary_blob(SIZE, 2000, 42, 10));
  const std::string cmd = "strings -a -n 60 '" + file.string() + "' > /dev/null";
  time_shell(cmd);  // warm the page cache
  Timing ours, strings;
  std::size_t found = 0;
  for (int round = 0; round < 7; ++round) {
    const double c0 = process_cpu_seconds();
    const auto t0 = WallClock::now();
    AiPromptScan scan;
    if (auto bytes = cw::read_whole_file(file, scan_read_limits(WallClock::now() + std::chrono::hours(1), cw::Links::Refuse)))
      extract_strings_and_classify(*bytes, SourceTag{"bench", "Bench", ""}, scan,
                                   WallClock::now() + std::chrono::hours(1));
    ours.keep_best(seconds_since(t0), process_cpu_seconds() - c0);
    found = scan.flagged.size();
    const auto [wall, cpu] = time_shell(cmd);
    strings.keep_best(wall, cpu);
  }
  const double mb = static_cast<double>(SIZE) / 1e6;
  std::printf("extractor, 50 MiB binary with 2000 embedded sentences (%zu findings); best of 7:\n", found);
  std::printf("  read + extract_strings_and_classify: wall %7.1f ms (%7.1f MB/s), cpu %7.1f ms (%7.1f MB/s)\n",
              ours.wall * 1e3, mb / ours.wall, ours.cpu * 1e3, mb / ours.cpu);
  std::printf("  baseline strings -a -n 60:           wall %7.1f ms (%7.1f MB/s), cpu %7.1f ms (%7.1f MB/s)\n",
              strings.wall * 1e3, mb / strings.wall, strings.cpu * 1e3, mb / strings.cpu);
  std::printf("  time ratio vs strings: wall %.2fx, cpu %.2fx (goal <= 1.0x)\n", ours.wall / strings.wall,
              ours.cpu / strings.cpu);
  fs::remove(file);
}

struct Spread {
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
};

// Files of mixed sizes under `folder` until `budget` bytes are written.
Spread fill(const fs::path& folder, std::uint64_t budget, std::uint64_t seed, std::string_view ext,
            std::string_view header = {}) {
  // Sparse sensitive text, so that the deadline, not the candidate cap, is
  // what limits the scan.
  static const std::string noise = binary_blob(48 * MIB, 600, 7, 150);
  std::mt19937_64 rng(seed);
  Spread s;
  while (s.bytes < budget) {
    // Mostly small files, some of 1 to 9 MiB, a few of 40 MiB.
    const std::uint64_t pick = rng() % 100;
    std::size_t size = pick < 80 ? 4096 + rng() % (60 * 1024) : pick < 98 ? MIB + rng() % (8 * MIB) : 40 * MIB;
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, budget - s.bytes + 4096));
    const std::size_t offset = rng() % (noise.size() - size);
    std::string content(header);
    content.append(noise, offset, size);
    char name[64];
    std::snprintf(name, sizeof name, "%016llx%.*s", static_cast<unsigned long long>(rng()),
                  static_cast<int>(ext.size()), ext.data());
    write_bytes(folder / ("d" + std::to_string(s.files / 200)) / name, content);
    ++s.files;
    s.bytes += content.size();
  }
  return s;
}

Spread flat_fill(const fs::path& folder, std::uint64_t budget, std::uint64_t seed, std::string_view ext,
                 std::string_view header = {}) {
  // Same as fill, but every file directly in `folder` (LevelDB and cache folders are flat).
  const fs::path tmp = folder.parent_path() / (folder.filename().string() + ".tmp");
  Spread s = fill(tmp, budget, seed, ext, header);
  fs::create_directories(folder);
  for (const auto& sub : fs::directory_iterator(tmp))
    for (const auto& f : fs::directory_iterator(sub.path())) fs::rename(f.path(), folder / f.path().filename());
  fs::remove_all(tmp);
  return s;
}

void bench_heavy_home(const fs::path& dir, double scale) {
  const fs::path home = dir / "home";
  const fs::path var_folders = dir / "var-folders";
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("CLEARWARDEN_LAYOUT", "macos", 1);  // the heavy home is Mac-shaped
  cw::platform::override_absolute_location(Loc::SystemCacheRoot, var_folders);
  auto at = [](Loc loc) { return *cw::platform::location(loc); };

  const auto t0 = WallClock::now();
  cw::bench::build_heavy_home(home, cw::bench::heavy_sizes(scale));
  const std::uint64_t total = static_cast<std::uint64_t>(2048.0 * scale * MIB);
  std::string magic;
  for (int i = 0; i < 8; ++i) magic += static_cast<char>((SIMPLE_CACHE_MAGIC >> (8 * i)) & 0xFF);
  const std::string cache_header = magic + std::string(16, '\x01') + "1/0/_dk_https://chatgpt.com https://chatgpt.com "
                                                                     "https://chatgpt.com/backend-api/conversation";
  Spread all;
  auto add = [&](Spread s) { all.files += s.files, all.bytes += s.bytes; };
  // Shares of the total, in twentieths.
  add(flat_fill(at(Loc::ClaudeIndexedDb) / "https_claude.ai_0.indexeddb.leveldb", total * 2 / 20, 1, ".ldb"));
  add(fill(at(Loc::ChatGptCache), total * 2 / 20, 2, ""));
  add(fill(at(Loc::ChatGptHelperCache), total / 20, 3, ""));
  add(fill(at(Loc::ChatGptWebKit), total / 20, 4, ""));
  add(fill(at(Loc::ClaudeCache), total * 2 / 20, 5, ""));
  add(fill(at(Loc::ClaudeWebKit), total / 20, 6, ""));
  add(fill(at(Loc::CursorCache), total * 2 / 20, 7, ""));
  add(fill(at(Loc::PerplexityCache), total / 20, 8, ""));
  add(fill(var_folders / "xy" / "abcdefgh" / "C" / "com.openai.chat", total / 20, 9, ""));
  add(fill(var_folders / "xy" / "abcdefgh" / "C" / "com.todesktop.230313mzl4w4u92", total / 20, 10, ""));
  add(flat_fill(*cw::browsers::data_location(cw::browsers::BrowserKind::Chrome) / "Default" / "IndexedDB" / "https_chatgpt.com_0.indexeddb.leveldb", total * 2 / 20, 11,
                ".ldb"));
  add(flat_fill(*cw::browsers::data_location(cw::browsers::BrowserKind::Chrome) / "Default" / "Local Storage" / "leveldb", total / 20, 12, ".ldb", "_https://claude.ai\0"));
  add(flat_fill(*cw::browsers::cache_location(cw::browsers::BrowserKind::Chrome) / "Default" / "Cache" / "Cache_Data", total * 3 / 20, 13, "_0", cache_header));
  std::printf("\nheavy home (--scale=%.2f): %llu AI-cache files, %.0f MiB, plus browser stores; built in %.1f s\n"
              "  (figures are wall time: the run's budget is on the wall clock)\n",
              scale, static_cast<unsigned long long>(all.files), static_cast<double>(all.bytes) / MIB,
              seconds_since(t0));

  cw::EventBus bus;
  const cw::classifier::Classifier no_model = [](const std::string&, Deadline) { return std::nullopt; };
  for (int round = 0; round < 2; ++round) {
    const auto t1 = WallClock::now();
    const auto result = run_scan(8, false, bus, no_model);
    const double took = seconds_since(t1);
    std::printf("  run_scan %s: %.2f s (budget 8 s); %llu files examined of %llu AI-cache files (%.0f%%), "
                "%llu texts matched, %zu shown\n",
                round == 0 ? "first " : "second", took, static_cast<unsigned long long>(result.total_files_scanned),
                static_cast<unsigned long long>(all.files),
                100.0 * static_cast<double>(result.total_files_scanned) / static_cast<double>(all.files),
                static_cast<unsigned long long>(result.total_prompts_scanned), result.flagged.size());
    std::printf("    complete: %s\n", result.complete ? "yes" : "no");
    for (const auto& w : result.warnings) std::printf("    warning: %s\n", w.c_str());
    for (const auto& [label, count] : result.source_counts)
      std::printf("    %-40s %llu findings\n", label.c_str(), static_cast<unsigned long long>(count));
  }
  cw::platform::override_absolute_location(Loc::SystemCacheRoot, {});
}

}  // namespace

int main(int argc, char** argv) {
  // --tools-only: only part 3.
  bool tools_only = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--tools-only") == 0) {
      tools_only = true;
      for (int k = i; k + 1 < argc; ++k) argv[k] = argv[k + 1];
      --argc;
      break;
    }
  const double scale = cw::bench::take_scale_flag(argc, argv);
  const fs::path dir = (argc > 1 ? fs::path(argv[1]) : cw::platform::temp_dir()) /
                       ("cw-ai-prompts-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  ::setenv("TMPDIR", dir.c_str(), 1);  // history snapshots go here too
  if (!tools_only) {
    bench_extractor(dir);
    bench_heavy_home(dir, scale);
  }
  cw::bench::bench_tool_texts_home(dir, scale);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
