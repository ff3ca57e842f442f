// Look-ups over the constant catalog. Never modifies the tables.
#include "sensitivity/catalog.h"

namespace cw::sensitivity {

const SensitivityCategory* category_for_code(std::string_view code) {
  for (std::size_t i = 0; i < CATEGORY_CODES.size(); ++i)
    if (CATEGORY_CODES[i] == code) return &SENSITIVITY_CATEGORIES[i];
  return nullptr;
}

}  // namespace cw::sensitivity
