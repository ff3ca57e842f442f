// The sensitivity matcher on arbitrary text: the automaton always agrees with
// the plain reference loop, and classify_one never fails on any address and
// title (the input's first line feed splits them).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/text.h"
#include "sensitivity/classify.h"
#include "sensitivity/matcher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (cw::sensitivity::match_row(input) != cw::sensitivity::match_row_reference(input)) std::abort();
  const std::string lowered = cw::lower_full(input);
  if (cw::sensitivity::match_row(lowered) != cw::sensitivity::match_row_reference(lowered)) std::abort();
  const auto nl = input.find('\n');
  const std::string_view url = input.substr(0, nl);
  const std::string_view title = nl == std::string_view::npos ? std::string_view() : input.substr(nl + 1);
  (void)cw::sensitivity::classify_one(url, title, "Chrome");
  return 0;
}
