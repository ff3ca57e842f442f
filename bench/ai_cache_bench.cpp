// Benchmark of the AI cache walks against the system tools on the same trees:
//   dir_size over 200,000 files   vs  du -sb --apparent-size DIR
//   clearing 100,000 cache files  vs  find DIR -type f -delete
// Prints the best time of each and the ratio to its baseline (goal: at most
// 1.0x du and 1.1x find). Builds its trees in a scratch folder under the
// temporary folder, or in the folder given as the first argument (a tmpfs
// such as /dev/shm keeps a slow disk out of the figures), and removes them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ai_tools/caches.h"
#include "ai_tools/walks.h"
#include "base/platform.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// `files` files of 1..512 bytes, 100 to a folder, ten folders per group.
void build_tree(const fs::path& root, int files) {
  static const std::string payload(512, 'c');
  fs::create_directories(root);
  int made = 0;
  for (int g = 0; made < files; ++g) {
    const fs::path group = root / ("g" + std::to_string(g));
    for (int d = 0; d < 10 && made < files; ++d) {
      const fs::path dir = group / ("d" + std::to_string(d));
      fs::create_directories(dir);
      for (int f = 0; f < 100 && made < files; ++f, ++made) {
        const std::string p = (dir / ("f_" + std::to_string(f) + ".cache")).string();
        const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, payload.data(), 1 + made % 512) < 0) std::perror(p.c_str());
        if (fd >= 0) ::close(fd);
      }
    }
  }
}

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double time_shell(const std::string& cmd) {
  const auto t0 = Clock::now();
  if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", cmd.c_str());
  return seconds_since(t0);
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

}  // namespace

int main(int argc, char** argv) {
  const fs::path base = (argc > 1 ? fs::path(argv[1]) : cw::platform::temp_dir()) /
                        ("cw-ai-cache-bench-" + std::to_string(::getpid()));
  constexpr int kRounds = 5;
  std::printf("trees under %s\n", base.parent_path().c_str());

  // dir_size against du, on one warm tree.
  const fs::path size_tree = base / "size";
  build_tree(size_tree, 200'000);
  std::uint64_t bytes = 0;
  double ours = 1e9, du = 1e9;
  time_shell("du -sb --apparent-size " + quoted(size_tree) + " > /dev/null");  // warm the caches
  for (int r = 0; r < kRounds; ++r) {
    auto t0 = Clock::now();
    bytes = cw::ai_tools::dir_size(size_tree);
    ours = std::min(ours, seconds_since(t0));
    du = std::min(du, time_shell("du -sb --apparent-size " + quoted(size_tree) + " > /dev/null"));
  }
  std::printf("dir_size, 200000 files (%llu bytes): %.1f ms; du -sb --apparent-size: %.1f ms; ratio %.2fx (goal <= 1.0x)\n",
              static_cast<unsigned long long>(bytes), ours * 1e3, du * 1e3, ours / du);
  fs::remove_all(size_tree);

  // A clear of a cache folder through the command's work, against find -delete
  // on an identical tree; fresh trees every round.
  const fs::path home = base / "home";
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("CLEARWARDEN_LAYOUT", "macos", 1);  // the heavy home is Mac-shaped
  cw::platform::override_absolute_location(cw::platform::Loc::SystemCacheRoot, base / "no-system-cache");
  const fs::path cache = home / "Library/Caches/Claude";
  const fs::path find_tree = base / "find";
  double clear = 1e9, find = 1e9;
  cw::ai_tools::ClearAiCachesResult result;
  for (int r = 0; r < 3; ++r) {
    build_tree(cache, 100'000);
    auto t0 = Clock::now();
    result = cw::ai_tools::clear_ai_caches_blocking();
    clear = std::min(clear, seconds_since(t0));
    fs::remove_all(cache);

    build_tree(find_tree, 100'000);
    find = std::min(find, time_shell("find " + quoted(find_tree) + " -type f -delete"));
    fs::remove_all(find_tree);
  }
  std::printf("clear_ai_caches, 100000 files (%llu deleted, %llu bytes): %.1f ms; find -type f -delete: %.1f ms; "
              "ratio %.2fx (goal <= 1.1x)\n",
              static_cast<unsigned long long>(result.files_deleted),
              static_cast<unsigned long long>(result.bytes_freed), clear * 1e3, find * 1e3, clear / find);
  fs::remove_all(base);
  return 0;
}
