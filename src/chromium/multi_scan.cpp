#include "chromium/multi_scan.h"

#include "chromium/catalog.h"
#include "chromium/profile_scan.h"
#include "chromium/safari_firefox.h"

namespace cw::chromium {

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

MultiScan scan_browsers(const EventBus& events) {
  emit_progress(events, started(stage::BROWSERS, std::string(BROWSERS_TITLE)));
  MultiScan scan;
  scan.browsers.reserve(ALL_BROWSER_KINDS.size() + 2);
  for (BrowserKind kind : ALL_BROWSER_KINDS) add_record(scan, scan_one(kind, events), events);
  add_record(scan, scan_safari(events), events);
  add_record(scan, scan_firefox(events), events);
  emit_progress(events, done(stage::BROWSERS));
  return scan;
}

Json to_json(const MultiScan& scan) {
  Json j = Json::object();
  Json browsers = Json::array();
  for (const auto& b : scan.browsers) browsers.push_back(to_json(b));
  j["browsers"] = std::move(browsers);
  j["total_history"] = scan.total_history;
  j["total_cookies"] = scan.total_cookies;
  j["total_third_party"] = scan.total_third_party;
  j["total_passwords"] = scan.total_passwords;
  j["total_autofill"] = scan.total_autofill;
  j["installed_count"] = scan.installed_count;
  return j;
}

namespace {

bool read_u64(const Json& obj, const char* key, std::uint64_t& out, std::string& reason,
              std::uint64_t max = UINT64_MAX, const char* type = "u64") {
  auto it = obj.find(key);
  if (it == obj.end()) {
    reason = std::string("missing field `") + key + "`";
    return false;
  }
  if (it->is_number_unsigned() && it->get<std::uint64_t>() <= max) {
    out = it->get<std::uint64_t>();
    return true;
  }
  const bool wrong_value = it->is_number_integer();  // negative, or too large
  reason = std::string(key) + ": invalid " + (wrong_value ? "value: " : "type: ") + describe_value(*it) +
           ", expected " + type;
  return false;
}

}  // namespace

std::optional<MultiScan> multi_scan_from_json(const Json& value, std::string& reason) {
  if (!value.is_object()) {
    reason = "invalid type: " + describe_value(value) + ", expected struct MultiScan";
    return std::nullopt;
  }
  MultiScan scan;
  auto list = value.find("browsers");
  if (list == value.end()) {
    reason = "missing field `browsers`";
    return std::nullopt;
  }
  if (!list->is_array()) {
    reason = "browsers: invalid type: " + describe_value(*list) + ", expected a sequence";
    return std::nullopt;
  }
  scan.browsers.reserve(list->size());
  for (std::size_t i = 0; i < list->size(); ++i) {
    auto record = browser_scan_from_json((*list)[i], "browsers[" + std::to_string(i) + "]", reason);
    if (!record) return std::nullopt;
    scan.browsers.push_back(std::move(*record));
  }
  std::uint64_t installed = 0;
  if (!read_u64(value, "total_history", scan.total_history, reason) ||
      !read_u64(value, "total_cookies", scan.total_cookies, reason) ||
      !read_u64(value, "total_third_party", scan.total_third_party, reason) ||
      !read_u64(value, "total_passwords", scan.total_passwords, reason) ||
      !read_u64(value, "total_autofill", scan.total_autofill, reason) ||
      !read_u64(value, "installed_count", installed, reason, UINT32_MAX, "u32"))
    return std::nullopt;
  scan.installed_count = static_cast<std::uint32_t>(installed);
  return scan;
}

}  // namespace cw::chromium
