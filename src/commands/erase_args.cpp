// Reading the erase command's arguments.
#include "commands/erase_args.h"

#include "commands/args.h"

namespace cw::commands {

namespace {

constexpr std::string_view CMD = ERASE_BROWSER_DATA;

std::string refuse(std::string_view key, std::string_view reason) { return invalid_args(CMD, key, reason); }

Result<> read_selection(const Json& v, erase::Selection& sel) {
  if (!v.is_object()) return failure(refuse("selection", "invalid type: " + describe_value(v) + ", expected a map"));
  bool* flags[] = {&sel.history, &sel.cookies_third_party, &sel.cookies_first_party,
                   &sel.search_history, &sel.autofill, &sel.saved_logins};
  for (std::size_t i = 0; i < erase::CATEGORY_COUNT; ++i) {
    const std::string key(erase::CATEGORY_KEYS[i]);
    auto it = v.find(key);
    if (it == v.end() || it->is_null()) continue;
    if (!it->is_boolean())
      return failure(refuse("selection", "field " + key + ": invalid type: " + describe_value(*it) + ", expected a boolean"));
    *flags[i] = it->get<bool>();
  }
  if (auto it = v.find("keep_signed_in_hosts"); it != v.end() && !it->is_null()) {
    if (!it->is_array())
      return failure(refuse("selection", "field keep_signed_in_hosts: invalid type: " + describe_value(*it) +
                                             ", expected a sequence"));
    for (const auto& h : *it) {
      if (!h.is_string())
        return failure(refuse("selection", "field keep_signed_in_hosts: invalid type: " + describe_value(h) +
                                               ", expected a string"));
      sel.keep_signed_in_hosts.push_back(h.get<std::string>());
    }
  }
  return {};
}

}  // namespace

Result<erase::Request> erase_request(const Json& args) {
  erase::Request req;
  auto sel = required_value(args, CMD, "selection");
  if (!sel.ok) return failure(sel.error);
  if (auto r = read_selection(*sel.value, req.selection); !r.ok) return failure(r.error);
  auto dry = optional_bool(args, CMD, "dryRun");
  if (!dry.ok) return failure(dry.error);
  req.dry_run = dry.value.value_or(false);
  if (auto it = args.find("browsers"); it != args.end() && !it->is_null()) {
    if (!it->is_array())
      return failure(refuse("browsers", "invalid type: " + describe_value(*it) + ", expected a sequence"));
    for (const auto& b : *it) {
      if (!b.is_string()) return failure(refuse("browsers", "invalid type: " + describe_value(b) + ", expected a string"));
      auto kind = erase::browser_named(b.get<std::string>());
      if (!kind) return failure(refuse("browsers", "unknown browser " + describe_value(b)));
      req.browsers.push_back(*kind);
    }
  }
  return req;
}

}  // namespace cw::commands
