// Model category codes to the catalog's label and emoji. Pure: reads only the
// constant catalog.
#include <string>

#include "fm_classifier/fm_classifier.h"
#include "sensitivity/catalog.h"

namespace cw::fm_classifier {

std::optional<std::pair<std::string, std::string>> category_to_display(std::string_view code) {
  constexpr std::string_view white_space = " \t\n\r\f\v";
  auto first = code.find_first_not_of(white_space);
  if (first == std::string_view::npos) return std::nullopt;
  code = code.substr(first, code.find_last_not_of(white_space) - first + 1);
  std::string upper(code);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (std::size_t i = 0; i < sensitivity::CATEGORY_CODES.size(); ++i) {
    if (sensitivity::CATEGORY_CODES[i] == upper) {
      const auto& row = sensitivity::SENSITIVITY_CATEGORIES[i];
      return std::pair{std::string(row.label), std::string(row.emoji)};
    }
  }
  return std::nullopt;
}

}  // namespace cw::fm_classifier
