// Order-preserving JSON for every record the back end writes, and the one way
// to turn it into text: invalid UTF-8 read from foreign files is replaced,
// never thrown on.
#pragma once

#include <nlohmann/json.hpp>

#include "base/text.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cw {

using Json = nlohmann::ordered_json;

// Serialises compactly; bad UTF-8 sequences become U+FFFD.
std::string dump_json(const Json& value);
// Same, indented by two spaces (for people).
std::string dump_json_pretty(const Json& value);

// null for an absent optional, the value otherwise.
template <typename T>
Json opt_json(const std::optional<T>& v) {
  return v ? Json(*v) : Json(nullptr);
}

// A count list such as category_counts: (label, count) pairs, written as
// [[label, count], ...].
using CountList = std::vector<std::pair<std::string, std::uint64_t>>;
Json count_list_json(const CountList& list);

// How often each distinct key(item) occurs, highest count first; equal
// counts keep the order in which the keys first appear.
template <typename Items, typename KeyOf>
CountList count_by(const Items& items, KeyOf key_of) {
  CountList out;
  for (const auto& item : items) {
    const std::string& key = std::invoke(key_of, item);
    auto it = std::find_if(out.begin(), out.end(), [&](const auto& pair) { return pair.first == key; });
    if (it == out.end()) out.emplace_back(key, 1);
    else ++it->second;
  }
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  return out;
}

// An array of records, each written by its own to_json.
template <typename T>
Json records_json(const std::vector<T>& items) {
  Json out = Json::array();
  for (const auto& item : items) out.push_back(to_json(item));
  return out;
}

// How a value is described in a refusal of malformed input ("integer `-1`",
// "string \"8\"", "map", ...).
std::string describe_value(const Json& v);


}  // namespace cw
