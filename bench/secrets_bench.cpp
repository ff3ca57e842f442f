// The secret detectors' cost and false flags on harmless text, against GNU
// grep -E running the same patterns over the same bytes.
//
// The harmless corpus is built here: this machine's C and C++ headers
// (/usr/include, code with long identifiers and constants), SHA-1 and
// SHA-256 hex digests, UUIDs and base64 lines of random bytes. The figures:
//   - detectors: MB/s of find_secrets over the corpus, texts of at most
//     64 KiB as the prompt scan hands them over;
//   - grep -E: MB/s of one `grep -E -c` with every pattern (translated to
//     POSIX ERE: no non-capturing or lazy groups) over the corpus file;
//   - the ratio grep time / detector time (above 1: the detectors are faster);
//   - false flags: matches on the corpus, and per 10 MB (goal: at most 1);
//   - planted: of a set of realistic fakes, how many are found.
//   secrets_bench [--mb N]   corpus size (default 40 MB)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "secrets/detectors.h"
#include "../tests/support/secret_fakes.h"

namespace fs = std::filesystem;
using cw::test::fake;

namespace {

std::string hex(std::mt19937_64& rng, std::size_t n) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += digits[rng() % 16];
  return out;
}

std::string base64_line(std::mt19937_64& rng) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (int i = 0; i < 76; ++i) out += alphabet[rng() % 64];
  return out;
}

std::string uuid(std::mt19937_64& rng) {
  return hex(rng, 8) + "-" + hex(rng, 4) + "-4" + hex(rng, 3) + "-a" + hex(rng, 3) + "-" + hex(rng, 12);
}

// Texts of at most 64 KiB adding up to about `target` bytes.
std::vector<std::string> harmless_corpus(std::size_t target) {
  std::vector<std::string> texts;
  std::size_t total = 0;
  const std::size_t code_share = target / 2;
  std::error_code ec;
  for (fs::recursive_directory_iterator it("/usr/include", fs::directory_options::skip_permission_denied, ec), end;
       it != end && total < code_share; it.increment(ec)) {
    if (ec) break;
    if (!it->is_regular_file(ec)) continue;
    const auto ext = it->path().extension();
    if (ext != ".h" && ext != ".hpp" && ext != ".hh") continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t at = 0; at < body.size() && total < code_share; at += 65536) {
      texts.push_back(body.substr(at, 65536));
      total += texts.back().size();
    }
  }
  std::mt19937_64 rng(42);
  int kind = 0;
  while (total < target) {
    std::string text;
    while (text.size() < 60000) {
      switch (kind++ % 4) {
        case 0: text += "commit " + hex(rng, 40) + "\n"; break;
        case 1: text += "sha256: " + hex(rng, 64) + "  file.tar.gz\n"; break;
        case 2: text += "id=" + uuid(rng) + " status=ok\n"; break;
        default: text += base64_line(rng) + "\n"; break;
      }
    }
    total += text.size();
    texts.push_back(std::move(text));
  }
  return texts;
}

// RE2 syntax to POSIX ERE, for the rows the comparison runs: drops the
// non-capturing marks and lazy quantifiers (same matches for a count),
// spells the classes out.
std::string to_ere(std::string_view re2) {
  std::string out;
  for (std::size_t i = 0; i < re2.size(); ++i) {
    if (re2.substr(i, 3) == "(?:") {
      out += '(';
      i += 2;
    } else if ((re2[i] == '?' && i > 0 && (re2[i - 1] == '*' || re2[i - 1] == '}' || re2[i - 1] == '+'))) {
      // lazy quantifier: dropped
    } else if (re2.substr(i, 2) == "\\s") {
      out += "[[:space:]]";
      ++i;
    } else {
      out += re2[i];
    }
  }
  // Classes holding \s were written [^\s...]: ERE has no escape inside brackets.
  std::string fixed;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out.compare(i, 11, "[[:space:]]") == 0 && i > 0 && fixed.size() > 0) {
      // inside a bracket expression already? then use the bare class name
      const auto open = fixed.rfind('[');
      const auto close = fixed.rfind(']');
      if (open != std::string::npos && (close == std::string::npos || open > close)) {
        fixed += "[:space:]";
        i += 10;
        continue;
      }
    }
    fixed += out[i];
  }
  return fixed;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t mb = 40;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--mb") mb = static_cast<std::size_t>(std::atoi(argv[i + 1]));
  const auto texts = harmless_corpus(mb << 20);
  std::size_t bytes = 0;
  for (const auto& t : texts) bytes += t.size();

  (void)cw::secrets::find_secrets("warm up: compile every pattern once");
  std::size_t false_flags = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (const auto& t : texts) {
    const auto found = cw::secrets::find_secrets(t);
    false_flags += found.size();
    for (const auto& f : found)
      std::cout << "  false flag: " << f.kind->key << " " << f.masked << "\n";
  }
  const double detector_s = seconds_since(t0);

  // Planted fakes, one per shaped kind and a few command lines.
  const std::vector<std::string> planted = {
      "ghp_" + fake(36, 1), "github_pat_" + fake(22, 2) + "_" + fake(59, 3), "glpat-" + fake(20, 4),
      "xoxb-" + fake(12, 5, "0123456789") + "-" + fake(24, 7), "sk-proj-" + fake(64, 8), "sk-ant-api03-" + fake(95, 10),
      "AKIA" + fake(16, 11, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"), "AIza" + fake(35, 13), "sk_live_" + fake(32, 14),
      "npm_" + fake(36, 16), "pypi-AgEIcHlwaS5vcmc" + fake(70, 17),
      "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0." + fake(43, 18), "mysql -u root -pS3cr3tPw! shop",
      "curl -u alice:W1nterIsC0ming https://x.test", "sshpass -p M0untain7 ssh host", "export DB_PASSWORD=Ros3mary-Lane",
      "export SERVICE_TOKEN=" + fake(32, 21)};
  std::size_t found = 0;
  for (const auto& p : planted) found += cw::secrets::find_secrets("pasted: " + p + " end").empty() ? 0 : 1;

  const fs::path file = fs::temp_directory_path() / ("cw-secrets-bench-" + std::to_string(::getpid()) + ".txt");
  {
    std::ofstream out(file, std::ios::binary);
    for (const auto& t : texts) out << t << '\n';
  }
  const fs::path patterns = file.string() + ".patterns";
  {
    std::ofstream out(patterns, std::ios::binary);
    for (const auto& kind : cw::secrets::secret_kinds()) out << to_ere(kind.pattern) << '\n';
  }
  const std::string cmd = "grep -E -c -f '" + patterns.string() + "' '" + file.string() + "' >/dev/null";
  const auto g0 = std::chrono::steady_clock::now();
  const int grep_status = std::system(cmd.c_str());
  const double grep_s = seconds_since(g0);
  // The same patterns find the planted fakes under grep too, so the timing
  // above is of patterns that work.
  const fs::path planted_file = file.string() + ".planted";
  {
    std::ofstream out(planted_file, std::ios::binary);
    for (const auto& p : planted) out << "pasted: " << p << " end\n";
  }
  const std::string count_cmd = "grep -E -c -f '" + patterns.string() + "' '" + planted_file.string() + "'";
  std::string grep_found = "?";
  if (FILE* pipe = ::popen(count_cmd.c_str(), "r")) {
    char buf[64] = {};
    if (std::fgets(buf, sizeof buf, pipe)) grep_found = std::string(buf, std::strcspn(buf, "\n"));
    ::pclose(pipe);
  }
  fs::remove(file);
  fs::remove(patterns);
  fs::remove(planted_file);

  const double mbytes = static_cast<double>(bytes) / (1 << 20);
  std::printf("harmless corpus: %.1f MB in %zu texts (headers of /usr/include, hex digests, UUIDs, base64)\n", mbytes,
              texts.size());
  std::printf("detectors: %.3f s, %.1f MB/s\n", detector_s, mbytes / detector_s);
  if (grep_status == -1 || !WIFEXITED(grep_status) || WEXITSTATUS(grep_status) > 1)
    std::printf("grep -E: did not run (status %d)\n", grep_status);
  else
    std::printf("grep -E with the same patterns: %.3f s, %.1f MB/s; ratio grep/detectors: %.2f\n", grep_s,
                mbytes / grep_s, grep_s / detector_s);
  std::printf("false flags: %zu (%.2f per 10 MB; goal at most 1)\n", false_flags,
              static_cast<double>(false_flags) * 10.0 / mbytes);
  std::printf("planted fakes found: %zu of %zu (grep -E with the same patterns: %s lines)\n", found, planted.size(),
              grep_found.c_str());
  return 0;
}
