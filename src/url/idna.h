// Domain to ASCII for non-ASCII domains: UTS #46 processing with the flags
// browsers use for URLs (non-transitional, CheckBidi and CheckJoiners on,
// CheckHyphens, UseSTD3ASCIIRules and VerifyDnsLength off), as ICU's UTS #46
// implementation provides it.
#pragma once

#include <string>
#include <string_view>

namespace cw::url::detail {

// Converts `domain` (valid UTF-8) and appends the ASCII result to `out`;
// false when IDNA processing records an error.
bool domain_to_ascii(std::string_view domain, std::string& out);

}  // namespace cw::url::detail
