#include "commands/args.h"

namespace cw::commands {

namespace {

const Json* find_key(const Json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(std::string(key));
  if (it == args.end() || it->is_null()) return nullptr;
  return &*it;
}

}  // namespace

std::string invalid_args(std::string_view command, std::string_view key, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " +
         std::string(reason);
}

std::string missing_key(std::string_view command, std::string_view key) {
  return invalid_args(command, key, "command " + std::string(command) + " missing required key " + std::string(key));
}

ArgResult<std::optional<std::uint32_t>> optional_u32(const Json& args, std::string_view command,
                                                     std::string_view key) {
  const Json* v = find_key(args, key);
  if (v == nullptr) return std::optional<std::uint32_t>{};
  if (v->is_number_unsigned() || v->is_number_integer()) {
    const bool negative = v->is_number_integer() && v->get<std::int64_t>() < 0;
    if (!negative && v->get<std::uint64_t>() <= 0xFFFFFFFFull)
      return std::optional<std::uint32_t>{static_cast<std::uint32_t>(v->get<std::uint64_t>())};
    return failure(invalid_args(command, key, "invalid value: " + describe_value(*v) + ", expected u32"));
  }
  return failure(invalid_args(command, key, "invalid type: " + describe_value(*v) + ", expected u32"));
}

ArgResult<std::optional<bool>> optional_bool(const Json& args, std::string_view command,
                                             std::string_view key) {
  const Json* v = find_key(args, key);
  if (v == nullptr) return std::optional<bool>{};
  if (v->is_boolean()) return std::optional<bool>{v->get<bool>()};
  return failure(invalid_args(command, key, "invalid type: " + describe_value(*v) + ", expected a boolean"));
}

ArgResult<std::optional<std::string>> optional_string(const Json& args, std::string_view command,
                                                      std::string_view key) {
  const Json* v = find_key(args, key);
  if (v == nullptr) return std::optional<std::string>{};
  if (v->is_string()) return std::optional<std::string>{v->get<std::string>()};
  return failure(invalid_args(command, key, "invalid type: " + describe_value(*v) + ", expected a string"));
}

ArgResult<const Json*> required_value(const Json& args, std::string_view command, std::string_view key) {
  if (!args.is_object()) return failure(missing_key(command, key));
  auto it = args.find(std::string(key));
  if (it == args.end()) return failure(missing_key(command, key));
  return &*it;
}

}  // namespace cw::commands
