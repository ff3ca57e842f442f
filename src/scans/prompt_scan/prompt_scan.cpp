// The prompt scan run: sources in their fixed order under one deadline, then
// the ranking and model steps of ranking.h.
#include "scans/prompt_scan/prompt_scan.h"

#include <algorithm>

#include "scans/prompt_scan/browser_traces.h"
#include "scans/prompt_scan/local_sources.h"
#include "scans/prompt_scan/tool_texts.h"

namespace cw::prompt_scan {

AiPromptScan run_scan(std::uint32_t top_n, bool use_fm, const EventBus& events, const classifier::Classifier& classify,
                      Clock::duration budget) {
  emit_progress(events, started(stage::AI_PROMPTS, "AI prompt classifier"));
  const Deadline deadline = Clock::now() + budget;
  AiPromptScan scan;

  add_chatgpt_cache_summary(scan);
  scan_tool_texts(scan, deadline);
  scan_claude_indexeddb(scan, deadline);
  scan_app_folders(scan, deadline);
  scan_browser_ai(scan, deadline);

  rank(scan.flagged);
  dedupe(scan.flagged);
  if (use_fm) scan.used_foundation_models = model_pass(scan.flagged, top_n, deadline, classify);
  count_findings(scan);
  if (scan.flagged.size() > top_n) scan.flagged.resize(top_n);

  Counts counts;
  counts.files = scan.total_files_scanned;
  counts.ai_prompts = scan.flagged.size();
  emit_progress(events, active_counts(stage::AI_PROMPTS, counts));
  emit_progress(events, done(stage::AI_PROMPTS));
  return scan;
}

}  // namespace cw::prompt_scan
