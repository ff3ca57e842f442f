// The application's client of the classifier helper. (Placeholder until it lands.)
#pragma once

#include "base/json.h"

namespace cw::fm_classifier {

struct FmClassifierStatus {};

FmClassifierStatus fm_classifier_status();
Json to_json(const FmClassifierStatus& s);

}  // namespace cw::fm_classifier
