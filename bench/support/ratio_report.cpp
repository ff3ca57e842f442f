#include "support/ratio_report.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <vector>

namespace cw::bench {

namespace {

// Console output plus the items per second of each case.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      auto it = run.counters.find("items_per_second");
      if (it != run.counters.end()) rate[run.benchmark_name()] = it->second.value;
    }
  }
  std::map<std::string, double> rate;
};

}  // namespace

void run_with_ratios(const std::string& baseline, std::string_view unit) {
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto base = reporter.rate.find(baseline);
  if (base == reporter.rate.end() || base->second <= 0) return;
  const std::string u(unit);
  std::printf("\nbaseline %s: %.0f %s/s\n", baseline.c_str(), base->second, u.c_str());
  for (const auto& [name, r] : reporter.rate) {
    if (name == baseline || r <= 0) continue;
    const double ratio = base->second / r;
    std::printf("%-28s %12.0f %s/s   cost ratio vs baseline %.3f%s\n", name.c_str(), r, u.c_str(), ratio,
                ratio < 1 ? "" : "  (slower than the baseline)");
  }
}

}  // namespace cw::bench
