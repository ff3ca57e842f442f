// The catalog of sensitive categories, the search engines whose result pages
// yield a search term, and the two-label public suffixes. Constant data only:
// nothing here may allocate at start-up, read files or change at run time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace cw::sensitivity {

// One row of the catalog. Patterns are lower-case fragments; a fragment that
// contains a full stop, slash, space or hyphen is matched as a substring,
// any other as a whole word (see matcher.h).
struct SensitivityCategory {
  std::string_view label;
  std::string_view emoji;
  std::span<const std::string_view> patterns;
  std::string_view reason;
  std::uint8_t score;
};

inline constexpr std::size_t CATEGORY_COUNT = 19;

// Row order is the tie-break between rows of equal score: earlier wins.
extern const std::array<SensitivityCategory, CATEGORY_COUNT> SENSITIVITY_CATEGORIES;

// The on-device model's category code of each row, in catalog order
// ("ADULT", "AFFAIRS", ...). The model's "NONE" has no row.
extern const std::array<std::string_view, CATEGORY_COUNT> CATEGORY_CODES;

// The row for a model code (exact, case-sensitive); nothing for "NONE" or an
// unknown code.
const SensitivityCategory* category_for_code(std::string_view code);

// A search engine: the host whose result pages carry a search term in the
// query parameter `param`. A result page's path equals one of
// `exact_paths` or begins with one of `path_prefixes`; `any_subdomain`
// also accepts every sub-domain of `host` as a result-page host.
struct SearchEngine {
  std::string_view host;
  std::string_view param;
  std::span<const std::string_view> exact_paths;
  std::span<const std::string_view> path_prefixes;
  bool any_subdomain;
};

extern const std::array<SearchEngine, 10> SEARCH_ENGINES;

// Public suffixes of two labels ("co.uk", ...); only membership matters.
extern const std::array<std::string_view, 28> TWO_LABEL_SUFFIXES;

}  // namespace cw::sensitivity
