// The printable-run extractor's definition, byte by byte: every run of
// printable ASCII ended by another byte or the end of the bytes, 60 bytes or more with a space,
// put to the prompt test whole (less the spaces and the framing marks
// , ; : " \ { } [ ] at its end) and, when it is JSON, string value by
// value. The word-at-a-time extractor must give the same findings; its tests
// and its fuzz target compare against this.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "decoders/json_strings.h"
#include "scans/prompt_scan/extract.h"
#include "scans/prompt_scan/heuristics.h"
#include "scans/prompt_scan/prompt_test.h"

namespace cw::prompt_scan::testing {

// Every run of printable bytes, each ended by another byte or by the end of
// the bytes (empty runs included).
template <class F>
void for_each_run(std::string_view bytes, F&& f) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x20 && c <= 0x7E) continue;
    f(bytes.substr(start, i - start));
    start = i + 1;
  }
  f(bytes.substr(start));
}

// The display texts of the findings, in order (no cap: for buffers with
// fewer than CANDIDATE_CHECK_EVERY candidate runs).
inline std::vector<std::string> reference_findings(std::string_view bytes) {
  std::vector<std::string> out;
  // Every text long enough is put to the one prompt test, rule-based judge included.
  const auto judge = [&](std::string_view text) {
    if (text.size() >= MIN_PROMPT_BYTES && test_prompt(text, RuleJudge::On)) out.push_back(truncate_for_display(text));
  };
  for_each_run(bytes, [&](std::string_view run) {
    if (run.size() < MIN_RUN_BYTES || run.find(' ') == std::string_view::npos) return;
    std::string_view whole = run;
    while (!whole.empty() && std::string_view(" ,;:\"\\{}[]").find(whole.back()) != std::string_view::npos)
      whole.remove_suffix(1);
    judge(whole);
    // A run that is JSON is also judged string value by string value.
    if (decoders::looks_like_json(run))
      decoders::json_string_values(run, [&](std::string_view value) { return judge(value), true; });
  });
  return out;
}

// How many candidate runs (60 bytes or more with a space) the buffer holds.
inline std::size_t reference_candidates(std::string_view bytes) {
  std::size_t n = 0;
  for_each_run(bytes, [&](std::string_view run) {
    if (run.size() >= MIN_RUN_BYTES && run.find(' ') != std::string_view::npos) ++n;
  });
  return n;
}

}  // namespace cw::prompt_scan::testing
