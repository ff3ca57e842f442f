// Taking typed arguments out of a command's JSON argument object. Every
// refusal reads "invalid args `<key>` for command `<command>`: <reason>".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace cw::commands {

// The value, or the refusal text.
template <typename T>
using ArgResult = Result<T>;

std::string invalid_args(std::string_view command, std::string_view key, std::string_view reason);
std::string missing_key(std::string_view command, std::string_view key);

// A JSON integer 0 <= n < 2^32; absent or null = not given.
ArgResult<std::optional<std::uint32_t>> optional_u32(const Json& args, std::string_view command,
                                                     std::string_view key);
// A JSON boolean; absent or null = not given.
ArgResult<std::optional<bool>> optional_bool(const Json& args, std::string_view command,
                                             std::string_view key);
// A JSON string; absent or null = not given.
ArgResult<std::optional<std::string>> optional_string(const Json& args, std::string_view command,
                                                      std::string_view key);
// The value under a required key (null included: the reader of the value
// refuses it); an absent key refuses with the missing-key text.
ArgResult<const Json*> required_value(const Json& args, std::string_view command, std::string_view key);

}  // namespace cw::commands
