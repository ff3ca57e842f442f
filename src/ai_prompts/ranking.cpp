// Ranking and the model pass of the prompt scan.
#include "ai_prompts/ranking.h"

#include <algorithm>
#include <unordered_set>

#include "ai_prompts/local_sources.h"
#include "ai_prompts/text.h"

namespace cw::ai_prompts {

namespace {

// Strict weak ordering for stable_sort: a higher score comes first; at equal scores an entry with
// a timestamp precedes one without, and of two timestamps the later one wins. A full tie returns
// false, so stable_sort keeps the input order.
bool ranks_before(const AiPrompt& a, const AiPrompt& b) {
  if (a.score != b.score) return a.score > b.score;
  if (a.timestamp_unix.has_value() != b.timestamp_unix.has_value()) return a.timestamp_unix.has_value();
  if (a.timestamp_unix && b.timestamp_unix) return *a.timestamp_unix > *b.timestamp_unix;
  return false;
}

// Trims Unicode white space at both ends, then upper-cases ASCII letters only, so " none\n"
// becomes "NONE" for the comparison in model_pass; other bytes pass through unchanged.
std::string normalized_category(std::string_view raw) {
  std::string out(trim_unicode_space(raw, true));
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

void rank(std::vector<AiPrompt>& flagged) { std::stable_sort(flagged.begin(), flagged.end(), ranks_before); }

// Keeps the first entry for each exact prompt text. Because model_pass calls it after rank, the
// copy kept is the highest-ranked one.
void dedupe(std::vector<AiPrompt>& flagged) {
  std::unordered_set<std::string> seen;
  std::vector<AiPrompt> kept;
  kept.reserve(flagged.size());
  for (auto& p : flagged)
    if (seen.insert(p.prompt).second) kept.push_back(std::move(p));
  flagged = std::move(kept);
}

void model_pass(std::vector<AiPrompt>& flagged, std::uint32_t top_n, Deadline deadline, const Classifier& classify) {
  // The whole pass is skipped when nothing is flagged or less than MODEL_MIN_LEFT remains before
  // the deadline.
  if (flagged.empty() || deadline - Clock::now() < MODEL_MIN_LEFT) return;
  // Only counted answers use up the budget, so failed or unavailable calls cost nothing: top_n 5
  // allows at most 10 answers. Doubling in 64 bits cannot overflow.
  const std::uint64_t budget = 2ULL * top_n;
  std::uint64_t answered = 0;
  // Removals are marked by index and applied after the loop, so indices stay valid while entries
  // are updated in place.
  std::vector<bool> remove(flagged.size(), false);
  for (std::size_t i = 0; i < flagged.size(); ++i) {
    if (answered >= budget || passed(deadline)) break;
    AiPrompt& entry = flagged[i];
    // Device-cache entries and prompts shorter than MODEL_MIN_PROMPT_BYTES keep their heuristic
    // category and score.
    if (entry.category == DEVICE_CACHE_CATEGORY || entry.prompt.size() < MODEL_MIN_PROMPT_BYTES) continue;
    const Deadline call_deadline = std::min(Clock::now() + MODEL_PER_REQUEST, deadline);
    const auto answer = classify(entry.prompt, call_deadline);
    if (!answer || !answer->available || !answer->category) continue;
    const std::string category = normalized_category(*answer->category);
    // A NONE category forces score 0, which removes the entry; otherwise the model's score is
    // used, falling back to the entry's current score when none came back.
    const std::uint8_t score = category == "NONE" ? 0 : answer->score.value_or(entry.score);
    ++answered;
    if (score == 0) {
      remove[i] = true;
      continue;
    }
    // A category without a display mapping leaves the entry's category and emoji as they were,
    // while its score and reason still update.
    if (auto display = fm_classifier::category_to_display(category)) {
      entry.category = display->first;
      entry.category_emoji = display->second;
    }
    entry.score = std::min<std::uint8_t>(score, 10);
    if (answer->reason) entry.reason = *answer->reason;
  }
  std::vector<AiPrompt> kept;
  kept.reserve(flagged.size());
  for (std::size_t i = 0; i < flagged.size(); ++i)
    if (!remove[i]) kept.push_back(std::move(flagged[i]));
  flagged = std::move(kept);
  // Scores have changed, so the list is ranked again before dedupe keeps the best copy of each
  // prompt.
  rank(flagged);
  dedupe(flagged);
}

void count_findings(AiPromptScan& scan) {
  scan.source_counts = count_by(scan.flagged, &AiPrompt::source_label);
  scan.category_counts = count_by(scan.flagged, &AiPrompt::category);
}

}  // namespace cw::ai_prompts
