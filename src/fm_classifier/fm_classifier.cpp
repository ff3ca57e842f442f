#include "fm_classifier/fm_classifier.h"

namespace cw::fm_classifier {

std::optional<ClassifyResponse> classify_with_shared_client(const std::string&, Clock::time_point) {
  return std::nullopt;
}
std::optional<std::pair<std::string, std::string>> category_to_display(std::string_view) { return std::nullopt; }
FmClassifierStatus fm_classifier_status() { return {}; }
Json to_json(const FmClassifierStatus&) { return Json::object(); }

}  // namespace cw::fm_classifier
