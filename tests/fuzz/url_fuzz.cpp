// The URL parser on arbitrary input: never crashes, and what it accepts
// reserialises stably: parse(href) succeeds and gives href back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "url/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto first = cw::url::parse(input);
  if (!first) return 0;
  const auto again = cw::url::parse(first->href);
  if (!again || again->href != first->href) std::abort();
  // Relative input against the parsed URL as base.
  if (const auto rel = cw::url::parse(input, &*first)) {
    const auto rel_again = cw::url::parse(rel->href);
    if (!rel_again || rel_again->href != rel->href) std::abort();
  }
  (void)cw::url::parse_urlencoded(first->search);
  return 0;
}
