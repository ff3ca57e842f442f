// The history classification run: reads every installed browser's history
// through the browsers' history reader (private snapshots), flags the most
// revealing pages with the sensitivity catalog, keeps one per site, lets the
// given classifier re-judge the best candidates within a fixed budget, and
// returns the top N. Never writes to a browser's files.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/scan_progress.h"
#include "classifier/classifier.h"
#include "sensitivity/classify.h"

namespace cw::history_run {

using sensitivity::Flagged;

struct ClassificationResult {
  std::vector<Flagged> flagged;
  std::uint64_t total_urls_scanned = 0;
  CountList category_counts;
  bool used_foundation_models = false;
  // One text per history store that exists but failed to open or read as
  // damaged ("read Chrome Default/History: file is not a database").
  std::vector<std::string> warnings;
};

Json to_json(const ClassificationResult& r);

inline constexpr std::uint64_t HISTORY_ROW_LIMIT = 20000;
inline constexpr std::string_view HISTORY_SNAPSHOT_PREFIX = "cw_classify_";
inline constexpr std::string_view HISTORY_SNAPSHOT_FALLBACK = "h";
inline constexpr auto MODEL_BUDGET = std::chrono::milliseconds(6000);
inline constexpr std::size_t MODEL_MIN_PROMPT_BYTES = 20;

// The whole run; events go to `events` when given.
ClassificationResult classify_history(std::uint32_t top_n, const EventBus* events,
                                      const classifier::Classifier& classify);

// The text the model is asked about for one flagged entry.
std::string model_prompt(const Flagged& entry);

// Orders by score (highest first), then by visit time (latest first, absent
// oldest), keeping full ties in their order.
void sort_candidates(std::vector<Flagged>& candidates);

}  // namespace cw::history_run
