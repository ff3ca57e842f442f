// Domain to ASCII through ICU's UTS #46 implementation.
//
// ICU is used rather than libidn2 because libidn2 applies IDNA2008 on top of
// the UTS #46 mapping: it refuses symbols and emoji ("☕.example",
// "💩.com") that UTS #46 and browsers accept, and it cannot turn off the
// hyphen checks. ICU reports every check as an error bit, so the checks the
// URL Standard switches off (CheckHyphens, VerifyDnsLength) are masked out.
#include "url/idna.h"

#include <unicode/uidna.h>

#include <cstdint>

namespace cw::url::detail {

namespace {

constexpr std::uint32_t kIgnoredErrors =
    // CheckHyphens = false
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4 |
    // VerifyDnsLength = false
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG;

// One immutable, thread-safe converter for the process.
class Uts46 {
 public:
  Uts46() {
    UErrorCode status = U_ZERO_ERROR;
    // UseSTD3ASCIIRules and Transitional_Processing stay off (no option).
    idna_ = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII, &status);
    if (U_FAILURE(status)) idna_ = nullptr;
  }
  ~Uts46() {
    if (idna_) uidna_close(idna_);
  }
  Uts46(const Uts46&) = delete;
  Uts46& operator=(const Uts46&) = delete;

  bool to_ascii(std::string_view domain, std::string& out) const {
    if (!idna_ || domain.size() > INT32_MAX / 4) return false;
    char stack[256];
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    UErrorCode status = U_ZERO_ERROR;
    const auto length = static_cast<int32_t>(domain.size());
    int32_t written = uidna_nameToASCII_UTF8(idna_, domain.data(), length, stack, sizeof stack, &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      std::string big(static_cast<std::size_t>(written), '\0');
      info = UIDNA_INFO_INITIALIZER;
      status = U_ZERO_ERROR;
      written = uidna_nameToASCII_UTF8(idna_, domain.data(), length, big.data(), written, &info, &status);
      if (U_FAILURE(status) || (info.errors & ~kIgnoredErrors) != 0) return false;
      out.append(big.data(), static_cast<std::size_t>(written));
      return true;
    }
    if (U_FAILURE(status) || (info.errors & ~kIgnoredErrors) != 0) return false;
    out.append(stack, static_cast<std::size_t>(written));
    return true;
  }

 private:
  UIDNA* idna_ = nullptr;
};

}  // namespace

bool domain_to_ascii(std::string_view domain, std::string& out) {
  static const Uts46 converter;
  return converter.to_ascii(domain, out);
}

}  // namespace cw::url::detail
