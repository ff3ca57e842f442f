#include "scans/prompt_scan/tool_texts.h"

#include <atomic>
#include <utility>
#include <unordered_set>

#include "ai_tools/typed_texts.h"
#include "base/files.h"
#include "base/platform.h"
#include "base/task_pool.h"
#include "secrets/detectors.h"
#include "scans/prompt_scan/heuristics.h"
#include "scans/prompt_scan/prompt_test.h"

namespace cw::prompt_scan {

namespace {

// Texts judged side by side in slices of this many.
constexpr std::size_t JUDGE_SLICE = 256;
// How the scan's warnings name this source when it is cut.
constexpr std::string_view LABEL = "the AI tools' transcripts and shell histories";

// Whether a row's data folder or a shell's history exists (without the
// walk for project files): a cut is reported only for data that is there.
bool any_tool_data() {
  for (const ai_tools::AiToolInfo& row : ai_tools::tool_rows()) {
    if (row.kind == ai_tools::Kind::DataFolder) {
      if (const auto folder = ai_tools::tool_folder(row); folder && is_folder(*folder) && !row.prompts.empty())
        return true;
    } else if (row.kind == ai_tools::Kind::HomeFiles) {
      for (const auto& src : row.prompts)
        if (const auto p = ai_tools::home_file(src.pattern); p && path_exists(*p)) return true;
    }
  }
  return false;
}

}  // namespace

void scan_tool_texts(AiPromptScan& scan, Deadline deadline) {
  if (!gate_open(std::as_const(scan), deadline)) {
    if (any_tool_data()) gate_open(scan, deadline, LABEL);
    return;
  }
  ai_tools::TypedTexts read = ai_tools::read_typed_texts(deadline);
  if (!read.complete) scan.cuts.note(passed(deadline) ? Cut::Budget : Cut::CandidateLimit, LABEL);
  scan.total_files_scanned += read.files_read;
  for (std::string& w : read.warnings) scan.warnings.push_back(std::move(w));

  // The same words in two files (a tool's history and its transcript) are judged once.
  std::vector<const ai_tools::TypedText*> texts;
  std::unordered_set<std::string_view> seen;
  for (const ai_tools::TypedText& t : read.texts)
    if (t.text.size() >= MIN_PROMPT_BYTES && seen.insert(t.text).second) texts.push_back(&t);

  const std::size_t slices = (texts.size() + JUDGE_SLICE - 1) / JUDGE_SLICE;
  std::vector<std::vector<AiPrompt>> found(slices);
  std::atomic<bool> late{false};
  run_spread(slices, [&](std::size_t s) {
    for (std::size_t i = s * JUDGE_SLICE; i < std::min(texts.size(), (s + 1) * JUDGE_SLICE); ++i) {
      if (passed(deadline)) {
        late = true;
        return;
      }
      const ai_tools::TypedText& t = *texts[i];
      auto verdict = test_prompt(t.text, RuleJudge::On);
      if (!verdict) continue;
      AiPrompt p;
      p.source = t.source;
      p.source_label = t.label;
      p.source_emoji = t.emoji;
      p.project = t.project;
      p.session_id = t.session_id;
      p.prompt = truncate_for_display(secrets::redact(t.text));
      p.timestamp_unix = t.timestamp_unix;
      p.category = std::move(verdict->category);
      p.category_emoji = std::move(verdict->emoji);
      p.score = verdict->score;
      p.reason = std::move(verdict->reason);
      p.judge = std::move(verdict->judge);
      found[s].push_back(std::move(p));
    }
  });
  if (late) scan.cuts.note(Cut::Budget, LABEL);
  for (auto& slice : found)
    for (AiPrompt& p : slice) {
      if (at_cap(scan)) {
        scan.cuts.note(Cut::CandidateCap, LABEL);
        return;
      }
      ++scan.total_prompts_scanned;
      scan.flagged.push_back(std::move(p));
    }
}

}  // namespace cw::prompt_scan
