#include "fm_classifier/fm_classifier.h"

namespace cw::fm_classifier {

FmClassifierStatus fm_classifier_status() { return {}; }
Json to_json(const FmClassifierStatus&) { return Json::object(); }

}  // namespace cw::fm_classifier
