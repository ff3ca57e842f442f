// The command arguments' readers on arbitrary JSON: never fail, a value they
// accept is the one stored with the type they promise, and every refusal
// reads "invalid args `<key>` for command `<command>`: ...".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/json.h"
#include "commands/args.h"

namespace {

template <typename R>
void check_refusal(const R& r, std::string_view key) {
  if (r.ok) return;
  const std::string want = "invalid args `" + std::string(key) + "` for command `fuzz`: ";
  if (r.error.rfind(want, 0) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cw::commands;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const cw::Json args = cw::Json::parse(input, nullptr, false);
  if (args.is_discarded()) return 0;
  for (const char* key : {"topN", "useFm", "url", "scan"}) {
    const bool given = args.is_object() && args.contains(key) && !args[key].is_null();
    const auto n = optional_u32(args, "fuzz", key);
    check_refusal(n, key);
    if (n.ok && n.value.has_value() != given) std::abort();
    if (n.ok && n.value && (!args[key].is_number_integer() || args[key].get<std::int64_t>() != *n.value)) std::abort();
    const auto b = optional_bool(args, "fuzz", key);
    check_refusal(b, key);
    if (b.ok && b.value && args[key].get<bool>() != *b.value) std::abort();
    const auto s = optional_string(args, "fuzz", key);
    check_refusal(s, key);
    if (s.ok && s.value && args[key].get<std::string>() != *s.value) std::abort();
    const auto v = required_value(args, "fuzz", key);
    if (!v.ok && v.error.find(key) == std::string::npos) std::abort();
    if (v.ok && (!args.is_object() || v.value != &args[key])) std::abort();
  }
  return 0;
}
