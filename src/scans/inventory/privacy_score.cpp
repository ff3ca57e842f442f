#include "scans/inventory/privacy_score.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace cw::inventory {

namespace {

// min(value / divisor, cap), without any narrowing before the cap applies.
std::int64_t capped_share(std::uint64_t value, std::uint64_t divisor, std::int64_t cap) {
  return static_cast<std::int64_t>(std::min<std::uint64_t>(value / divisor, static_cast<std::uint64_t>(cap)));
}

}  // namespace

std::uint8_t compute_privacy_score(const MultiScan& scan) {
  std::uint64_t tracker_entries = 0;
  std::optional<double> longest;
  for (const auto& b : scan.browsers) {
    tracker_entries += b.top_trackers.size();
    if (b.history_years_span && !std::isnan(*b.history_years_span))
      longest = longest ? std::max(*longest, *b.history_years_span) : *b.history_years_span;
  }
  std::int64_t score = 100;
  if (scan.total_passwords > 0) score -= 6;
  score -= capped_share(scan.total_history, 1000, 40);
  score -= capped_share(scan.total_cookies, 200, 20);
  score -= capped_share(scan.total_third_party, 20, 20);
  score -= capped_share(tracker_entries, 1, 8);
  if (scan.total_autofill > 0) score -= 4;
  if (longest) {
    for (double threshold : {1.0, 3.0, 5.0})
      if (*longest >= threshold) score -= 4;
  }
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(score, 0, 100));
}

std::uint8_t privacy_score(const MultiScan& scan, const EventBus& events) {
  emit_progress(events, started(stage::SCORE, std::string(SCORE_TITLE)));
  const std::uint8_t score = compute_privacy_score(scan);
  Counts counts;
  counts.privacy_score = score;
  emit_progress(events, active_counts(stage::SCORE, counts));
  emit_progress(events, done(stage::SCORE));
  return score;
}

}  // namespace cw::inventory
