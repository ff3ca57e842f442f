// Ranking and the model pass of the prompt scan.
#include "scans/prompt_scan/ranking.h"

#include <algorithm>
#include <unordered_set>

#include "scans/prompt_scan/local_sources.h"
#include "scans/prompt_scan/prompt_test.h"
#include "classifier/rejudge.h"
#include "sensitivity/prompt_judge.h"

namespace cw::prompt_scan {

namespace {

bool ranks_before(const AiPrompt& a, const AiPrompt& b) {
  if (a.score != b.score) return a.score > b.score;
  if (a.timestamp_unix.has_value() != b.timestamp_unix.has_value()) return a.timestamp_unix.has_value();
  if (a.timestamp_unix && b.timestamp_unix) return *a.timestamp_unix > *b.timestamp_unix;
  return false;
}

}  // namespace

void rank(std::vector<AiPrompt>& flagged) { std::stable_sort(flagged.begin(), flagged.end(), ranks_before); }

void dedupe(std::vector<AiPrompt>& flagged) {
  std::unordered_set<std::string> seen;
  std::vector<AiPrompt> kept;
  kept.reserve(flagged.size());
  for (auto& p : flagged)
    if (seen.insert(p.prompt).second) kept.push_back(std::move(p));
  flagged = std::move(kept);
}

bool model_pass(std::vector<AiPrompt>& flagged, std::uint32_t top_n, Deadline deadline,
                const classifier::Classifier& classify) {
  if (flagged.empty() || deadline - Clock::now() < MODEL_MIN_LEFT) return false;
  classifier::RejudgeLimits limits;
  limits.deadline = deadline;
  limits.per_request = MODEL_PER_REQUEST;
  limits.max_answers = 2ULL * top_n;
  limits.min_prompt_bytes = MODEL_MIN_PROMPT_BYTES;
  // The texts the model gave a usable answer for (prompts are unique after
  // dedupe), so each of those entries can name the model as its judge.
  std::unordered_set<std::string> answered;
  const classifier::Classifier recording = [&](const std::string& prompt, classifier::Clock::time_point until) {
    auto answer = classify(prompt, until);
    if (answer && classifier::verdict_of(*answer, 0)) answered.insert(prompt);
    return answer;
  };
  classifier::rejudge(
      flagged, {&AiPrompt::category, &AiPrompt::category_emoji, &AiPrompt::score, &AiPrompt::reason},
      [](const AiPrompt& p) -> std::optional<std::string> {
        if (p.category == DEVICE_CACHE_CATEGORY) return std::nullopt;
        return p.prompt;
      },
      limits, recording);
  if (answered.empty()) return false;
  // The model is there: the rule-based judge stands in only where it is
  // not, so its findings the model did not reach are dropped.
  std::erase_if(flagged, [&](const AiPrompt& p) {
    return p.judge == sensitivity::RULE_BASED_JUDGE && !answered.contains(p.prompt);
  });
  for (auto& p : flagged)
    if (answered.contains(p.prompt)) p.judge = std::string(MODEL_JUDGE);
  rank(flagged);
  dedupe(flagged);
  return true;
}

void count_findings(AiPromptScan& scan) {
  scan.source_counts = count_by(scan.flagged, &AiPrompt::source_label);
  scan.category_counts = count_by(scan.flagged, &AiPrompt::category);
}

}  // namespace cw::prompt_scan
