// The prompt scan run: sources in their fixed order under one deadline, then
// the ranking and model steps of ranking.h.
#include "scans/prompt_scan/prompt_scan.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/text.h"
#include "scans/prompt_scan/extract.h"
#include "scans/prompt_scan/browser_traces.h"
#include "scans/prompt_scan/local_sources.h"
#include "scans/prompt_scan/tool_texts.h"
#include "secrets/detectors.h"

namespace cw::prompt_scan {

namespace {

// Joins the labels with ", "; an empty list gives an empty string.
std::string listed(const std::vector<std::string>& labels) {
  std::string out;
  for (const auto& label : labels) {
    if (!out.empty()) out += ", ";
    out += label;
  }
  return out;
}

// Whole seconds read as seconds and anything else as milliseconds: 5000 ms gives "5-second", 1500
// ms gives "1500-millisecond". Anything below a millisecond is dropped by the cast.
std::string budget_words(Clock::duration budget) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(budget).count();
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + "-second" : std::to_string(ms) + "-millisecond";
}

}  // namespace

// Does nothing unless some cut was recorded; otherwise it marks the scan incomplete and adds one
// warning per kind of cut. The only exception is that budget and candidate-cap cuts share a single
// warning.
void finish_cuts(AiPromptScan& scan, Clock::duration budget) {
  if (!scan.cuts.any()) return;
  scan.complete = false;
  const auto& by = scan.cuts.sources;
  const auto& timed = by[static_cast<std::size_t>(Cut::Budget)];
  const auto& capped = by[static_cast<std::size_t>(Cut::CandidateCap)];
  const std::string files = grouped(scan.total_files_scanned) + (scan.total_files_scanned == 1 ? " file" : " files");
  // When both the budget and the candidate cap stopped sources, only the budget warning is
  // written. The file count reads "1 file" for one and "files" otherwise.
  if (!timed.empty())
    scan.warnings.push_back("stopped at its " + budget_words(budget) + " budget after " + files +
                            "; not read to the end: " + listed(timed));
  else if (!capped.empty())
    scan.warnings.push_back("stopped at " + grouped(CANDIDATE_CAP) + " candidate findings after " + files +
                            "; not read to the end: " + listed(capped));
  if (const auto& l = by[static_cast<std::size_t>(Cut::FolderLimit)]; !l.empty())
    scan.warnings.push_back("searched only the first " + grouped(MAX_WALK_FOLDERS) + " folders of " + listed(l));
  if (const auto& l = by[static_cast<std::size_t>(Cut::CandidateLimit)]; !l.empty())
    scan.warnings.push_back("judged only the first " + grouped(MAX_CANDIDATES_PER_BUFFER) +
                            " candidate texts of a file in " + listed(l));
  if (const auto& l = by[static_cast<std::size_t>(Cut::DecodeAllowance)]; !l.empty())
    scan.warnings.push_back("decoded stored values only up to the allowance in " + listed(l) +
                            "; the rest was read raw only");
}

// One deadline, fixed here from the budget, is shared by every source and by the model pass. The
// ChatGPT cache summary runs first and takes no deadline, while later sources only run while the
// gate stays open. finish_cuts needs all the sources done before it.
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
  finish_cuts(scan, budget);

  rank(scan.flagged);
  dedupe(scan.flagged);
  // A key or password pasted into a prompt is shown masked, like the secret
  // scan shows it, wherever the finding goes next.
  for (AiPrompt& p : scan.flagged) p.prompt = secrets::redact(p.prompt);
  if (use_fm) scan.used_foundation_models = model_pass(scan.flagged, top_n, deadline, classify);
  // count_findings is given the whole ranked list, and only after it is the list cut to top_n.
  count_findings(scan);
  if (scan.flagged.size() > top_n) scan.flagged.resize(top_n);

  Counts counts;
  // The progress counts report every file scanned, but only the findings kept after the top_n cut.
  counts.files = scan.total_files_scanned;
  counts.ai_prompts = scan.flagged.size();
  emit_progress(events, active_counts(stage::AI_PROMPTS, counts));
  emit_progress(events, done(stage::AI_PROMPTS));
  return scan;
}

}  // namespace cw::prompt_scan
