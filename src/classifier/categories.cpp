// Model category codes to the catalog's label and emoji, and the verdict one
// answer gives. Pure: reads only the constant catalog.
#include <algorithm>
#include <string>

#include "base/text.h"
#include "classifier/classifier.h"
#include "classifier/rejudge.h"
#include "sensitivity/catalog.h"

namespace cw::classifier {

std::string normalize_category_code(std::string_view raw) { return ascii_upper(trim_unicode(raw)); }

std::optional<std::pair<std::string, std::string>> category_to_display(std::string_view code) {
  const std::string normalized = normalize_category_code(code);
  if (normalized.empty()) return std::nullopt;
  if (const auto* row = sensitivity::category_for_code(normalized))
    return std::pair{std::string(row->label), std::string(row->emoji)};
  return std::nullopt;
}

std::optional<Verdict> verdict_of(const ClassifyResponse& answer, std::uint8_t current_score) {
  if (!answer.available || !answer.category) return std::nullopt;
  const std::string code = normalize_category_code(*answer.category);
  Verdict v;
  v.score = code == "NONE" ? 0 : answer.score.value_or(current_score);
  if (v.score == 0) return v;
  v.score = std::min<std::uint8_t>(v.score, 10);
  v.display = category_to_display(code);
  v.reason = answer.reason;
  return v;
}

}  // namespace cw::classifier
