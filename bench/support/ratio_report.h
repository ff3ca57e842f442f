// Runs the registered Google Benchmark cases and prints, after the usual
// table, each case's items per second and its cost against a named baseline
// case (baseline rate / case rate: below 1 means cheaper than the baseline).
#pragma once

#include <string>
#include <string_view>

namespace cw::bench {

// Call after benchmark::Initialize. `unit` names the items ("rows", "URLs").
void run_with_ratios(const std::string& baseline, std::string_view unit);

}  // namespace cw::bench
