// The human-prompt judge and the display cut on arbitrary text: the judge
// never fails (valid UTF-8 or not) and never accepts a text under 30 bytes;
// the cut keeps at most 280 bytes of the text, never splits a character and
// marks a cut with "…".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/text.h"
#include "scans/prompt_scan/heuristics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cw::prompt_scan;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (looks_like_human_prompt(text) && text.size() < MIN_PROMPT_BYTES) std::abort();
  const std::string repaired = cw::sanitize_utf8(text);
  (void)looks_like_human_prompt(repaired);

  const std::string shown = truncate_for_display(repaired);
  if (repaired.size() <= DISPLAY_BYTES) {
    if (shown != repaired) std::abort();
  } else {
    constexpr std::string_view ELLIPSIS = "\u2026";
    if (!std::string_view(shown).ends_with(ELLIPSIS)) std::abort();
    const std::string_view kept = std::string_view(shown).substr(0, shown.size() - ELLIPSIS.size());
    if (kept.size() > DISPLAY_BYTES || !repaired.starts_with(kept)) std::abort();
    if (!cw::is_valid_utf8(shown)) std::abort();
  }
  return 0;
}
