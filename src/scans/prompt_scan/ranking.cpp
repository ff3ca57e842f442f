// Ranking and the model pass of the prompt scan.
#include "scans/prompt_scan/ranking.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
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

std::string distinct_text_key(std::string_view prompt) {
  std::string key;
  key.reserve(prompt.size());
  bool space = false;
  for (const char c : prompt) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      space = !key.empty();
      continue;
    }
    if (space) key += ' ';
    space = false;
    key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  while (!key.empty() && std::string_view(".,;:!?\"'").find(key.back()) != std::string_view::npos) key.pop_back();
  return key;
}

namespace {

// Lists `store` on `kept` unless `kept` is from there or lists it already.
void add_store(AiPrompt& kept, const FoundIn& store) {
  auto same = [&](std::string_view label, std::string_view path) {
    return label == store.source_label && path == store.path;
  };
  if (same(kept.source_label, kept.path)) return;
  for (const auto& f : kept.also_found_in)
    if (same(f.source_label, f.path)) return;
  kept.also_found_in.push_back(store);
}

// `other` is a copy of `kept`: its store and the stores it lists go to `kept`.
void note_store(AiPrompt& kept, const AiPrompt& other) {
  add_store(kept, {other.source, other.source_label, other.path});
  for (const auto& f : other.also_found_in) add_store(kept, f);
}

// Keeps the first entry of each key in order; a later one's store is noted
// on it.
template <typename Key>
void merge_by(std::vector<AiPrompt>& flagged, Key key_of) {
  std::unordered_map<std::string, std::size_t> first;
  std::vector<AiPrompt> kept;
  kept.reserve(flagged.size());
  for (auto& p : flagged) {
    const auto [at, fresh] = first.try_emplace(key_of(p), kept.size());
    if (fresh) kept.push_back(std::move(p));
    else note_store(kept[at->second], p);
  }
  flagged = std::move(kept);
}

}  // namespace

void dedupe(std::vector<AiPrompt>& flagged) {
  merge_by(flagged, [](const AiPrompt& p) { return p.prompt; });
  merge_by(flagged, [](const AiPrompt& p) { return distinct_text_key(p.prompt); });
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
