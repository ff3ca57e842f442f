// The one model re-judging pass both classification runs use: the model is
// asked about the best entries in order, within a deadline and an answer
// budget; an entry it calls harmless ("NONE" or score 0) is removed, any
// other answer replaces the entry's category (when the code is a catalog
// row), score (at most 10) and reason. The classifier is passed in, so the
// pass itself starts no process and touches no global state.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "classifier/classifier.h"

namespace cw::classifier {

// The model's verdict on one entry, in catalog terms.
struct Verdict {
  std::uint8_t score = 0;  // 0: harmless, remove the entry
  std::optional<std::pair<std::string, std::string>> display;  // label and emoji of a catalog code
  std::optional<std::string> reason;
};

// Nothing when the answer cannot be used (model unavailable, no category);
// `current_score` stands in for a missing score.
std::optional<Verdict> verdict_of(const ClassifyResponse& answer, std::uint8_t current_score);

struct RejudgeLimits {
  Clock::time_point deadline;                    // no request is started after it
  std::chrono::milliseconds per_request{1200};   // each request ends by then at the latest
  std::size_t max_answers = SIZE_MAX;            // usable answers before the pass stops
  std::size_t min_prompt_bytes = 0;              // shorter texts are not asked about
};

// Where an entry keeps its judgement.
template <typename Entry>
struct JudgedFields {
  std::string Entry::*category;
  std::string Entry::*emoji;
  std::uint8_t Entry::*score;
  std::string Entry::*reason;
};

// Re-judges `entries` in order and returns how many answers were usable.
// `prompt_of(entry)` gives the text to ask about, or nothing to skip it. The
// entries keep their order; removed ones are dropped.
template <typename Entry, typename PromptOf>
std::size_t rejudge(std::vector<Entry>& entries, const JudgedFields<Entry>& fields, PromptOf prompt_of,
                    const RejudgeLimits& limits, const Classifier& classify) {
  std::size_t answered = 0;
  std::vector<bool> remove(entries.size(), false);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (answered >= limits.max_answers || Clock::now() >= limits.deadline) break;
    Entry& entry = entries[i];
    const std::optional<std::string> prompt = prompt_of(entry);
    if (!prompt || prompt->size() < limits.min_prompt_bytes) continue;
    const auto answer = classify(*prompt, std::min(Clock::now() + limits.per_request, limits.deadline));
    const auto verdict = answer ? verdict_of(*answer, entry.*fields.score) : std::nullopt;
    if (!verdict) continue;
    ++answered;
    if (verdict->score == 0) {
      remove[i] = true;
      continue;
    }
    if (verdict->display) {
      entry.*fields.category = verdict->display->first;
      entry.*fields.emoji = verdict->display->second;
    }
    entry.*fields.score = verdict->score;
    if (verdict->reason) entry.*fields.reason = *verdict->reason;
  }
  std::vector<Entry> kept;
  kept.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (!remove[i]) kept.push_back(std::move(entries[i]));
  entries = std::move(kept);
  return answered;
}

}  // namespace cw::classifier
