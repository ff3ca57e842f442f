// The application's side of the helper's line protocol on arbitrary bytes:
// the answer reader never fails, and a request line encoded from any id and
// prompt is one line of valid UTF-8 that parses as JSON.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/json.h"
#include "base/text.h"
#include "classifier/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  (void)cw::classifier::parse_response_line(input);
  const auto nl = input.find('\n');
  const std::string_view id = input.substr(0, nl);
  const std::string_view prompt = nl == std::string_view::npos ? std::string_view() : input.substr(nl + 1);
  const std::string line = cw::classifier::encode_request_line(id, prompt);
  if (line.find('\n') != std::string::npos || !cw::is_valid_utf8(line)) std::abort();
  if (cw::Json::parse(line, nullptr, false).is_discarded()) std::abort();
  return 0;
}
