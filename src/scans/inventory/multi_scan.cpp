#include "scans/inventory/multi_scan.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/task_pool.h"
#include "browsers/catalog.h"
#include "scans/inventory/chromium_profile.h"
#include "scans/inventory/safari_firefox.h"

namespace cw::inventory {

void add_record(MultiScan& scan, BrowserScan record, const EventBus& events) {
  if (record.installed) ++scan.installed_count;
  scan.total_history += record.history_total;
  scan.total_cookies += record.cookies_total;
  scan.total_third_party += record.cookies_third_party_estimate;
  scan.total_passwords += record.passwords_count;
  scan.total_autofill += record.autofill_entries;
  Counts counts;
  counts.urls = scan.total_history;
  counts.cookies = scan.total_cookies;
  counts.passwords = scan.total_passwords;
  counts.trackers = scan.total_third_party;
  emit_progress(events, active_counts(stage::BROWSERS, counts));
  scan.browsers.push_back(std::move(record));
}

namespace {

// One browser read apart from the others: its record, and the events it
// emitted, held back until every browser before it has been passed on.
struct BrowserPart {
  EventBus bus;
  std::vector<std::pair<std::string, std::string>> events;
  BrowserScan record;
  bool done = false;
};

}  // namespace

MultiScan scan_browsers(const EventBus& events) {
  emit_progress(events, started(stage::BROWSERS, std::string(BROWSERS_TITLE)));
  MultiScan scan;
  const auto kinds = browsers::inventory_kinds();
  const std::size_t n = kinds.size();
  scan.browsers.reserve(n);
  // The browsers are read side by side; their events and records are passed
  // on in catalog order as soon as every browser before is done, so the
  // result and the event sequence are those of reading one after another.
  std::vector<BrowserPart> parts(n);
  std::mutex passing;
  std::size_t passed = 0;
  for (auto& part : parts)
    part.bus.subscribe([&part](std::string_view event, const std::string& payload) {
      part.events.emplace_back(event, payload);
    });
  run_spread(n, [&](std::size_t i) {
    BrowserPart& part = parts[i];
    const browsers::BrowserKind kind = kinds[i];
    switch (browsers::info(kind).engine) {
      case browsers::Engine::Chromium: part.record = scan_one(kind, part.bus); break;
      case browsers::Engine::Safari: part.record = scan_safari(part.bus); break;
      case browsers::Engine::Firefox: part.record = scan_firefox(part.bus, kind); break;
    }
    std::lock_guard lock(passing);
    part.done = true;
    for (; passed < n && parts[passed].done; ++passed) {
      for (const auto& [event, payload] : parts[passed].events) events.emit(event, payload);
      add_record(scan, std::move(parts[passed].record), events);
    }
  });
  emit_progress(events, done(stage::BROWSERS));
  return scan;
}

Json to_json(const MultiScan& scan) {
  Json j = Json::object();
  j["browsers"] = records_json(scan.browsers);
  j["total_history"] = scan.total_history;
  j["total_cookies"] = scan.total_cookies;
  j["total_third_party"] = scan.total_third_party;
  j["total_passwords"] = scan.total_passwords;
  j["total_autofill"] = scan.total_autofill;
  j["installed_count"] = scan.installed_count;
  return j;
}

namespace {

Result<std::uint64_t> read_u64(const Json& obj, const char* key, std::uint64_t max = UINT64_MAX,
                               const char* type = "u64") {
  auto it = obj.find(key);
  if (it == obj.end()) return failure(std::string("missing field `") + key + "`");
  if (it->is_number_unsigned() && it->get<std::uint64_t>() <= max) return it->get<std::uint64_t>();
  const bool wrong_value = it->is_number_integer();  // negative, or too large
  return failure(std::string(key) + ": invalid " + (wrong_value ? "value: " : "type: ") + describe_value(*it) +
                 ", expected " + type);
}

}  // namespace

Result<MultiScan> multi_scan_from_json(const Json& value) {
  if (!value.is_object()) return failure("invalid type: " + describe_value(value) + ", expected struct MultiScan");
  MultiScan scan;
  auto list = value.find("browsers");
  if (list == value.end()) return failure("missing field `browsers`");
  if (!list->is_array()) return failure("browsers: invalid type: " + describe_value(*list) + ", expected a sequence");
  scan.browsers.reserve(list->size());
  for (std::size_t i = 0; i < list->size(); ++i) {
    auto record = browser_scan_from_json((*list)[i], "browsers[" + std::to_string(i) + "]");
    if (!record.ok) return failure(std::move(record.error));
    scan.browsers.push_back(std::move(record.value));
  }
  std::uint64_t* totals[] = {&scan.total_history, &scan.total_cookies, &scan.total_third_party,
                             &scan.total_passwords, &scan.total_autofill};
  const char* keys[] = {"total_history", "total_cookies", "total_third_party", "total_passwords", "total_autofill"};
  for (std::size_t i = 0; i < std::size(keys); ++i) {
    auto n = read_u64(value, keys[i]);
    if (!n.ok) return failure(std::move(n.error));
    *totals[i] = n.value;
  }
  auto installed = read_u64(value, "installed_count", UINT32_MAX, "u32");
  if (!installed.ok) return failure(std::move(installed.error));
  scan.installed_count = static_cast<std::uint32_t>(installed.value);
  return scan;
}

}  // namespace cw::inventory
