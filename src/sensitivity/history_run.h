// The history classification run: reads every installed browser's history
// through private snapshots, flags the most revealing pages with the
// sensitivity catalog, keeps one per site, lets the on-device model re-judge
// the best candidates within a fixed budget, and returns the top N.
// Never writes to a browser's files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/scan_progress.h"
#include "sensitivity/classify.h"

namespace cw::sensitivity {

struct ClassificationResult {
  std::vector<Flagged> flagged;
  std::uint64_t total_urls_scanned = 0;
  CountList category_counts;
  bool used_foundation_models = false;
};

Json to_json(const ClassificationResult& r);

inline constexpr std::uint32_t DEFAULT_TOP_N = 8;
inline constexpr std::string_view HISTORY_SNAPSHOT_PREFIX = "cw_classify_";
inline constexpr std::string_view HISTORY_SNAPSHOT_FALLBACK = "h";

// The whole run; events go to `events` when given.
ClassificationResult classify_history_blocking(std::optional<std::uint32_t> top_n, const EventBus* events);
inline ClassificationResult classify_history_blocking(std::optional<std::uint32_t> top_n, const EventBus& events) {
  return classify_history_blocking(top_n, &events);
}

// The text the model is asked about for one flagged entry.
std::string model_prompt(const Flagged& entry);

// Orders by score (highest first), then by visit time (latest first, absent
// oldest), keeping full ties in their order.
void sort_candidates(std::vector<Flagged>& candidates);

}  // namespace cw::sensitivity
