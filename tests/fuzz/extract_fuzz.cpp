// The printable-run extractor on arbitrary bytes: its word-at-a-time scan
// gives exactly the findings of the byte-by-byte definition.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "scans/prompt_scan/extract.h"
#include "scans/prompt_scan/extract_reference.h"  // tests/

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cw::prompt_scan;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  AiPromptScan scan;
  extract_strings_and_classify(bytes, {"fuzz", "Fuzz", "F"}, scan, Clock::now() + std::chrono::hours(1));
  // The deadline and cap checks every CANDIDATE_CHECK_EVERY candidates are
  // not part of the definition; inputs that reach them are only run.
  if (testing::reference_candidates(bytes) >= CANDIDATE_CHECK_EVERY) return 0;
  std::vector<std::string> got;
  for (const AiPrompt& p : scan.flagged) got.push_back(p.prompt);
  if (got != testing::reference_findings(bytes)) std::abort();
  if (scan.total_prompts_scanned != got.size()) std::abort();
  return 0;
}
