// Throughput of reading typed text out of browser storage with the format
// decoders, against GNU `strings -a -n 60` over the same files (the named
// baseline). The files are generated: Local Storage and IndexedDB LevelDB
// logs and Snappy tables holding chat-like records, and simple-cache entries
// with gzip-compressed JSON answers, about 48 MiB in all. "decoders" reads
// each file, decodes it by its format and runs the human-prompt heuristic on
// every decoded string, as the prompt scan does; "decoders, no heuristic"
// leaves the heuristic out; "raw runs" is the plain printable-run pass over
// the same bytes; "prompt scan, stored files" is the scan's own pass over
// each file (raw runs, decoded strings, the full prompt test). Items are
// input bytes. The table's times are CPU time (this process for ours, the
// children's for `strings`, its shell included); a second table gives wall
// time per pass, which on a shared machine says more about the neighbours.
// Both are printed as ratios against `strings`.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "../tests/decoders/format_writers.h"
#include "scans/prompt_scan/extract.h"
#include "scans/prompt_scan/file_read.h"
#include "scans/prompt_scan/heuristics.h"
#include "decoders/content_encoding.h"
#include "decoders/json_strings.h"
#include "decoders/leveldb.h"
#include "decoders/local_storage.h"
#include "decoders/simple_cache.h"
#include "decoders/structured_clone.h"
#include "support/ratio_report.h"

namespace {

namespace fs = std::filesystem;
using namespace cw::decoders;
using namespace cw::decoders::testing;

const std::vector<std::string> SENTENCES = {
    "I need to find a divorce lawyer because my wife wants full custody of the kids",
    "Can you help me write a short poem about the sea and the wind for my class",
    "What are the side effects of zoloft and is it safe to take with my other pills",
    "Please summarise this article about the history of the printing press for me",
    "how do I file for bankruptcy if my credit card debt is more than I can pay back",
    "Give me three ideas for a birthday dinner that a ten year old would enjoy",
};

std::string sentence(std::mt19937_64& rng) {
  std::string s = SENTENCES[rng() % SENTENCES.size()] + " (" + std::to_string(rng() % 100000) + ")";
  if (rng() % 3 == 0) s += " and then some more words about the same thing to make it longer";
  return s;
}

std::string chat_value(std::mt19937_64& rng) {
  std::string v = "o" + v8_one_byte("id") + v8_one_byte("conv-" + std::to_string(rng())) + v8_one_byte("messages") +
                  "A\x04";
  for (int m = 0; m < 4; ++m) {
    v += "o" + v8_one_byte("role") + v8_one_byte(m % 2 ? "assistant" : "user") + v8_one_byte("text");
    const std::string s = sentence(rng);
    if (m == 3) {
      v += std::string(1, '\0') + v8_two_byte(std::u16string(s.begin(), s.end()));
    } else {
      v += v8_one_byte(s);
    }
    v += v8_one_byte("at") + "N" + std::string(8, '\x11') + "{\x03";
  }
  v += std::string("$\x00\x04", 3) + "{\x02";
  return idb_record_value(blink_value(v));
}

void write_file(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Read as the scan reads its stored files: into the thread's reused buffer.
const std::string& read_file(cw::prompt_scan::ReadBuffer& buffer, const fs::path& p) {
  const auto far = cw::prompt_scan::Clock::now() + std::chrono::hours(1);
  if (!cw::read_whole_file(p, buffer.bytes(), cw::prompt_scan::scan_read_limits(far))) buffer.bytes().clear();
  return buffer.bytes();
}

struct Corpus {
  fs::path dir;
  std::vector<fs::path> local_storage, indexeddb, cache;
  std::uint64_t bytes = 0;
};

Corpus& corpus() {
  static Corpus c = [] {
    Corpus c;
    c.dir = fs::temp_directory_path() / ("cw-decoders-bench-" + std::to_string(::getpid()));
    fs::create_directories(c.dir);
    std::mt19937_64 rng(18);
    // IndexedDB: 6 tables of chat records, 2 logs.
    for (int t = 0; t < 6; ++t) {
      TableWriter table;
      for (int i = 0; i < 9000; ++i) table.add(idb_record_key("conv" + std::to_string(t * 100000 + i)), 1000 + i, false, chat_value(rng));
      const fs::path p = c.dir / ("idb_" + std::to_string(t) + ".ldb");
      write_file(p, table.finish());
      c.indexeddb.push_back(p);
    }
    for (int l = 0; l < 2; ++l) {
      LogWriter log;
      for (int b = 0; b < 3000; ++b) log.add_record(write_batch(b, {{idb_record_key("k" + std::to_string(b)), chat_value(rng)}}));
      const fs::path p = c.dir / ("idb_" + std::to_string(l) + ".log");
      write_file(p, log.bytes());
      c.indexeddb.push_back(p);
    }
    // Local Storage: one table and one log of drafts and settings.
    TableWriter ls_table;
    LogWriter ls_log;
    for (int i = 0; i < 20000; ++i) {
      const std::string key = std::string("_https://chat.example\0\x01", 23) + "draft-" + std::to_string(i);
      const std::string s = sentence(rng);
      const std::string value = i % 2 ? "\x01" + s : std::string(1, '\0') + utf16le(std::u16string(s.begin(), s.end()));
      ls_table.add(key, i, false, value);
      if (i % 4 == 0) ls_log.add_record(write_batch(i, {{key, value}}));
    }
    write_file(c.dir / "ls.ldb", ls_table.finish());
    write_file(c.dir / "ls.log", ls_log.bytes());
    c.local_storage = {c.dir / "ls.ldb", c.dir / "ls.log"};
    // Cache: gzip JSON answers.
    for (int e = 0; e < 1500; ++e) {
      std::string json = "{\"messages\":[";
      for (int m = 0; m < 12; ++m) json += (m ? "," : "") + std::string("{\"role\":\"assistant\",\"text\":\"") + sentence(rng) + "\"}";
      json += "]}";
      CacheEntrySpec spec{"1/0/_dk_https://chat.example https://chat.example https://chat.example/api/" + std::to_string(e),
                          gzip_bytes(json),
                          {"HTTP/1.1 200 OK", "Content-Type: application/json", "Content-Encoding: gzip"}};
      const fs::path p = c.dir / (std::to_string(e) + "_0");
      write_file(p, simple_cache_file(spec));
      c.cache.push_back(p);
    }
    for (const auto& group : {c.local_storage, c.indexeddb, c.cache})
      for (const auto& p : group) c.bytes += fs::file_size(p);
    return c;
  }();
  return c;
}

double wall_now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Wall seconds of all passes and their number, per case label.
std::map<std::string, std::pair<double, std::int64_t>>& wall_times() {
  static std::map<std::string, std::pair<double, std::int64_t>> times;
  return times;
}

void record_wall(const std::string& label, double seconds) {
  auto& [total, passes] = wall_times()[label];
  total += seconds;
  ++passes;
}

void print_wall_ratios(const std::string& baseline) {
  const auto& times = wall_times();
  const auto base = times.find(baseline);
  if (base == times.end() || base->second.first <= 0) return;
  const double base_pass = base->second.first / static_cast<double>(base->second.second);
  std::printf("\nwall time per pass, baseline %s: %.1f ms\n", baseline.c_str(), base_pass * 1e3);
  for (const auto& [label, t] : times) {
    if (label == baseline) continue;
    const double pass = t.first / static_cast<double>(t.second);
    std::printf("%-28s %8.1f ms   wall ratio vs baseline %.3f%s\n", label.c_str(), pass * 1e3, pass / base_pass,
                pass / base_pass < 1 ? "" : "  (slower than the baseline)");
  }
}

double process_cpu() {
  timespec ts{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double children_cpu() {
  rusage ru{};
  ::getrusage(RUSAGE_CHILDREN, &ru);
  auto sec = [](const timeval& tv) { return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) * 1e-6; };
  return sec(ru.ru_utime) + sec(ru.ru_stime);
}

void BM_decoders(benchmark::State& state) {
  Corpus& c = corpus();
  const bool with_heuristic = state.range(0) != 0;
  auto judge = [&](std::string_view text) -> std::size_t {
    return with_heuristic ? (cw::prompt_scan::looks_like_human_prompt(text) ? 1 : 0) : text.size() >= 30;
  };
  std::size_t prompts = 0;
  for (auto _ : state) {
    const double t0 = process_cpu();
    const double w0 = wall_now();
    for (const auto& p : c.local_storage) {
      cw::prompt_scan::ReadBuffer buffer;
      const std::string& bytes = read_file(buffer, p);
      read_leveldb_file(p.filename().string(), bytes, [&](const LevelDbEntry& e) {
        if (parse_local_storage_key(e.key))
          if (auto v = decode_local_storage_string(e.value))
            text_or_json_strings(*v, [&](std::string_view t) { return prompts += judge(t), true; });
        return true;
      });
    }
    for (const auto& p : c.indexeddb) {
      cw::prompt_scan::ReadBuffer buffer;
      const std::string& bytes = read_file(buffer, p);
      read_leveldb_file(p.filename().string(), bytes, [&](const LevelDbEntry& e) {
        indexeddb_entry_strings(e, [&](std::string_view t) { return prompts += judge(t), true; });
        return true;
      });
    }
    for (const auto& p : c.cache) {
      cw::prompt_scan::ReadBuffer buffer;
      const std::string& bytes = read_file(buffer, p);
      if (auto entry = parse_simple_cache_entry(bytes)) {
        const auto body = decode_content(entry->body, cache_header(*entry, "content-encoding").value_or(""));
        json_body_strings(body.bytes, [&](std::string_view t) { return prompts += judge(t), true; });
      }
    }
    record_wall(with_heuristic ? "decoders" : "decoders, no heuristic", wall_now() - w0);
    state.SetIterationTime(process_cpu() - t0);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * c.bytes));
  state.counters["prompts"] = static_cast<double>(prompts / state.iterations());
}

// What the prompt scan does with each stored file (extract_stored_file):
// the raw printable-run pass, then the decoded pass by the file's format,
// every text through the full prompt test (heuristic, catalog, rule-based
// judge), texts already judged in the same file skipped.
void BM_scan_files(benchmark::State& state) {
  Corpus& c = corpus();
  const cw::prompt_scan::SourceTag tag{"bench", "Bench", "b"};
  const cw::prompt_scan::OriginTag every_origin = [](std::string_view) {
    return std::optional<cw::prompt_scan::SiteTag>(cw::prompt_scan::SiteTag{"Bench site", "b"});
  };
  std::size_t findings = 0;
  for (auto _ : state) {
    const double t0 = process_cpu();
    const double w0 = wall_now();
    cw::prompt_scan::AiPromptScan scan;
    const auto far = cw::prompt_scan::Clock::now() + std::chrono::hours(1);
    for (const auto& group : {c.local_storage, c.indexeddb, c.cache})
      for (const auto& p : group) {
        cw::prompt_scan::ReadBuffer buffer;
        const std::string& bytes = read_file(buffer, p);
        cw::prompt_scan::extract_stored_file(bytes, p.filename().native(), tag, every_origin, scan, far);
        scan.flagged.clear();  // the candidate cap would end the pass early
      }
    findings += scan.total_prompts_scanned;
    record_wall("prompt scan, stored files", wall_now() - w0);
    state.SetIterationTime(process_cpu() - t0);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * c.bytes));
  state.counters["findings"] = static_cast<double>(findings / state.iterations());
}

// The printable-run pass (runs of 60+ printable bytes with a space, then the
// heuristic), as a reference for what reading raw bytes costs.
void BM_raw_runs(benchmark::State& state) {
  Corpus& c = corpus();
  std::size_t prompts = 0;
  auto judge = [](std::string_view text) -> std::size_t { return cw::prompt_scan::looks_like_human_prompt(text) ? 1 : 0; };
  for (auto _ : state) {
    const double t0 = process_cpu();
    const double w0 = wall_now();
    for (const auto& group : {c.local_storage, c.indexeddb, c.cache})
      for (const auto& p : group) {
        cw::prompt_scan::ReadBuffer buffer;
        const std::string& bytes = read_file(buffer, p);
        std::size_t start = 0;
        bool space = false;
        for (std::size_t i = 0; i <= bytes.size(); ++i) {
          const bool printable = i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x7e;
          if (printable) {
            space = space || bytes[i] == ' ';
            continue;
          }
          if (i < bytes.size() && i - start >= 60 && space) prompts += judge(std::string_view(bytes).substr(start, i - start));
          start = i + 1;
          space = false;
        }
      }
    record_wall("raw runs", wall_now() - w0);
    state.SetIterationTime(process_cpu() - t0);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * c.bytes));
  state.counters["prompts"] = static_cast<double>(prompts / state.iterations());
}

void BM_strings(benchmark::State& state) {
  Corpus& c = corpus();
  std::string cmd = "strings -a -n 60";
  for (const auto& group : {c.local_storage, c.indexeddb, c.cache})
    for (const auto& p : group) cmd += " '" + p.string() + "'";
  cmd += " > /dev/null";
  for (auto _ : state) {
    const double t0 = children_cpu();
    const double w0 = wall_now();
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("strings failed");
    record_wall("strings", wall_now() - w0);
    state.SetIterationTime(children_cpu() - t0);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * c.bytes));
}

BENCHMARK(BM_strings)->Name("strings")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_decoders)->Name("decoders")->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_decoders)->Name("decoders, no heuristic")->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_scan_files)->Name("prompt scan, stored files")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_raw_runs)->Name("raw runs")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::printf("corpus: %.1f MiB in %zu files\n", static_cast<double>(corpus().bytes) / (1 << 20),
              corpus().local_storage.size() + corpus().indexeddb.size() + corpus().cache.size());
  cw::bench::run_with_ratios("strings/iterations:5/manual_time", "bytes");
  print_wall_ratios("strings");
  std::error_code ec;
  fs::remove_all(corpus().dir, ec);
  return 0;
}
