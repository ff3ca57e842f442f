// Placing a lower-cased text in the most severe catalog category whose
// patterns occur in it. Pure functions: safe from any thread, no I/O.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"

namespace cw::sensitivity {

// The winning row's display fields (not which pattern hit).
struct CategoryMatch {
  std::string label;
  std::string emoji;
  std::uint8_t score = 0;
  std::string reason;
};

Json to_json(const CategoryMatch& m);

// What a haystack is: the text made of a web address and its title, or a
// sentence a person typed (a prompt).
enum class TextKind : bool { Address, Sentence };

// Matches `haystack` (already lower-cased by the caller, with cw::lower_full
// from base/text.h; case is not changed here) against every row of SENSITIVITY_CATEGORIES:
//  - a host pattern ("stake.com": letters, digits, '-' and at least one '.')
//    matches whole host labels: not after a letter, digit, '_' or '-', and
//    not before one of those or before '.' and another label ("stake.com"
//    is in "www.stake.com" but not in "mistake.com" or "stake.com.au");
//  - a host-with-path pattern ("linkedin.com/jobs") the same on its host
//    part, its path matching as a prefix;
//  - any other pattern containing '.', '/', ' ' or '-' matches anywhere (bytes);
//  - any other pattern matches where it has a word boundary on both sides
//    (ASCII letters, digits and '_' are word bytes; every other byte,
//    including each byte of a multi-byte character, is a boundary);
//    every occurrence is tried.
// In a TextKind::Sentence, a pattern of the third kind that begins or ends
// with a letter or digit must also begin and end at word boundaries, where
// the last word may take a plural "s" or "es": "want to die" is not in
// "I want to diet", "plan b" not in "plan breakfast", but "payday loan" is in
// "payday loans". (Inside an address, words run into each other and such
// patterns keep matching anywhere.)
// The row with the highest score wins; on equal scores the earlier row.
std::optional<CategoryMatch> match_haystack(std::string_view haystack, TextKind kind = TextKind::Address);

// The catalog row index that match_haystack would pick, without copying.
std::optional<std::size_t> match_row(std::string_view haystack, TextKind kind = TextKind::Address);

// The same result as match_row by a plain loop over every pattern; slower.
// Kept as the reference the fast matcher is tested and measured against.
std::optional<std::size_t> match_row_reference(std::string_view haystack, TextKind kind = TextKind::Address);

}  // namespace cw::sensitivity
