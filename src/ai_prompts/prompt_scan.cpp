// The prompt scan run: sources in their fixed order under one deadline, then
// the ranking and model steps of ranking.h.
#include "ai_prompts/prompt_scan.h"

#include <algorithm>

#include "ai_prompts/browser_traces.h"
#include "ai_prompts/local_sources.h"
#include "fm_classifier/fm_classifier.h"

namespace cw::ai_prompts {

AiPromptScan run_scan_with(std::uint32_t top_n, bool use_fm, const EventBus& events, const Classifier& classify,
                           Clock::duration budget) {
  emit_progress(events, started(stage::AI_PROMPTS, "AI prompt classifier"));
  // The deadline starts after the start event and is shared by all four sources in turn, so a slow
  // early source leaves less time for the later ones.
  const Deadline deadline = Clock::now() + budget;
  AiPromptScan scan;

  add_chatgpt_cache_summary(scan);
  scan_claude_indexeddb(scan, deadline);
  scan_app_folders(scan, deadline);
  scan_browser_ai(scan, deadline);

  // Ranking comes before de-duplication, and the model pass sees the ranked list. count_findings
  // runs before the cut to top_n, so it sees every finding.
  rank(scan.flagged);
  dedupe(scan.flagged);
  if (use_fm) model_pass(scan.flagged, top_n, deadline, classify);
  count_findings(scan);
  if (scan.flagged.size() > top_n) scan.flagged.resize(top_n);

  // ai_prompts is counted after the cut, so it is never above top_n; for example, 30 findings with
  // top_n 8 report 8.
  Counts counts;
  counts.files = scan.total_files_scanned;
  counts.ai_prompts = scan.flagged.size();
  emit_progress(events, active_counts(stage::AI_PROMPTS, counts));
  emit_progress(events, done(stage::AI_PROMPTS));
  return scan;
}

AiPromptScan run_scan(std::optional<std::uint32_t> top_n, std::optional<bool> use_fm, const EventBus& events) {
  // The lambda binds the process-wide classifier client; run_scan_with itself never names it.
  return run_scan_with(top_n.value_or(DEFAULT_TOP_N), use_fm.value_or(true), events,
                       [](const std::string& prompt, Deadline deadline) {
                         return fm_classifier::classify_with_shared_client(prompt, deadline);
                       });
}

}  // namespace cw::ai_prompts
