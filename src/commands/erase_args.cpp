// Reading the erase command's arguments.
#include "commands/erase_args.h"

#include <algorithm>

#include "base/text.h"
#include "commands/args.h"
#include "erase/restore.h"
#include "sensitivity/catalog.h"
#include "sensitivity/classify.h"
#include "url/url.h"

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
      auto host = kept_host(h.get<std::string>());
      if (!host.ok) return failure(refuse("selection", "field keep_signed_in_hosts: " + host.error));
      if (std::find(sel.keep_signed_in_hosts.begin(), sel.keep_signed_in_hosts.end(), host.value) ==
          sel.keep_signed_in_hosts.end())
        sel.keep_signed_in_hosts.push_back(std::move(host.value));
    }
  }
  return {};
}

bool is_ipv4(std::string_view host) {
  return !host.empty() && host.find_first_not_of("0123456789.") == std::string_view::npos;
}

}  // namespace

Result<std::string> kept_host(std::string_view value) {
  const std::string_view given = trim_ascii(value);
  const std::string shown = "'" + sanitize_utf8(std::string(given)) + "'";
  if (given.empty()) return failure("an empty value names no site");
  std::string input(given);
  if (input.find("://") == std::string::npos) input = "http://" + input;
  const auto parsed = url::parse(input);
  if (!parsed || parsed->hostname.empty() || (parsed->protocol != "http:" && parsed->protocol != "https:"))
    return failure(shown + " is not a host name");
  std::string host = parsed->hostname;
  if (host.front() == '[' || is_ipv4(host)) return host;  // an address: kept exactly
  while (!host.empty() && host.back() == '.') host.pop_back();
  host = std::string(sensitivity::strip_www(host));
  auto label_char = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'; };
  bool name = !host.empty() && host.front() != '.' && host.find("..") == std::string::npos;
  for (char c : host) name = name && (c == '.' || label_char(c));
  if (!name) return failure(shown + " is not a host name");
  const bool one_label = host.find('.') == std::string::npos;
  if ((one_label && host != "localhost") ||
      std::find(sensitivity::TWO_LABEL_SUFFIXES.begin(), sensitivity::TWO_LABEL_SUFFIXES.end(), host) !=
          sensitivity::TWO_LABEL_SUFFIXES.end())
    return failure(shown + " is a public suffix: it would keep the cookies of every site under it");
  return host;
}

Result<std::filesystem::path> backup_named(const Json& args, std::string_view command) {
  auto v = required_value(args, command, "name");
  if (!v.ok) return failure(v.error);
  if (!v.value->is_string()) return failure(invalid_args(command, "name", "invalid type: " + describe_value(*v.value) + ", expected a string"));
  const std::string name = v.value->get<std::string>();
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
    return failure(invalid_args(command, "name", "not a backup name"));
  auto found = erase::find_backup(name);
  if (!found.ok) return failure(found.error);
  return found.value;
}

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
