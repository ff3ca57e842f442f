#include "scans/inventory/browser_scan.h"

#include <algorithm>
#include <limits>

#include "base/text.h"
#include "sensitivity/classify.h"
#include "sensitivity/matcher.h"
#include "url/url.h"

namespace cw::inventory {

BrowserScan not_installed(std::string_view display_name) {
  BrowserScan b;
  b.browser = std::string(display_name);
  return b;
}

namespace {

void strip_all(std::string_view& s, std::string_view prefix) {
  while (s.substr(0, prefix.size()) == prefix) s.remove_prefix(prefix.size());
}

// The site of a host as the interface groups it (host names compare without
// case).
std::string site_of_host(std::string_view host) { return sensitivity::registrable_domain(ascii_lower(host)); }

// Whether the sensitivity catalog places a bare host or search term in one of
// its categories (the interface keeps such texts hidden until revealed).
bool catalog_sensitive(std::string_view text) { return sensitivity::match_row(lower_full(text)).has_value(); }

std::string site_of_url(std::string_view url) {
  if (auto parsed = url::parse(url)) return site_of_host(parsed->hostname);
  return site_of_host(host_view(url));
}

}  // namespace

std::string_view host_view(std::string_view url) {
  strip_all(url, "https://");
  strip_all(url, "http://");
  url = url.substr(0, url.find('/'));
  strip_all(url, "www.");
  return url;
}

std::string host_from_url(std::string_view url) { return std::string(host_view(url)); }

Json to_json(const TopSite& s) {
  return Json{{"host", s.host}, {"visit_count", s.visit_count},
              {"site", site_of_host(s.host)},
              {"sensitive", catalog_sensitive(s.host)}};
}

Json to_json(const TopTracker& t) {
  return Json{{"host", t.host}, {"cookie_count", t.cookie_count}, {"site", site_of_host(t.host)}};
}

Json to_json(const RecentVisit& v) {
  return Json{{"url", v.url},
              {"title", v.title},
              {"last_visit_unix", opt_json(v.last_visit_unix)},
              {"site", site_of_url(v.url)},
              {"sensitive", sensitivity::classify_one(v.url, v.title, "").has_value()}};
}

Json to_json(const RecentSearch& s) {
  return Json{{"query", s.query},
              {"last_used_unix", opt_json(s.last_used_unix)},
              {"sensitive", catalog_sensitive(s.query)}};
}

Json to_json(const KeptTrace& t) {
  Json samples = Json::array();
  for (const auto& s : t.samples)
    samples.push_back(Json{{"text", s.text}, {"url", s.url}, {"unix_time", opt_json(s.unix_time)}});
  return Json{{"store", t.store},         {"profile", t.profile},
              {"file", t.file},           {"entries", t.entries},
              {"newest_unix", opt_json(t.newest_unix)}, {"samples", std::move(samples)}};
}

Json to_json(const BrowserScan& b) {
  Json j = Json::object();
  j["browser"] = b.browser;
  j["installed"] = b.installed;
  j["profile_path"] = opt_json(b.profile_path);
  j["history_total"] = b.history_total;
  j["history_oldest_unix"] = opt_json(b.history_oldest_unix);
  j["history_newest_unix"] = opt_json(b.history_newest_unix);
  j["history_years_span"] = opt_json(b.history_years_span);
  j["top_sites"] = records_json(b.top_sites);
  j["recent_visits"] = records_json(b.recent_visits);
  j["recent_searches"] = records_json(b.recent_searches);
  j["cookies_total"] = b.cookies_total;
  j["cookies_unique_domains"] = b.cookies_unique_domains;
  j["cookies_third_party_estimate"] = b.cookies_third_party_estimate;
  j["top_trackers"] = records_json(b.top_trackers);
  j["passwords_count"] = b.passwords_count;
  j["autofill_entries"] = b.autofill_entries;
  j["warnings"] = b.warnings;
  j["profiles"] = b.profiles;
  j["traces"] = records_json(b.traces);
  return j;
}

namespace {

// Field readers in the style of the command bridge's refusals. Each returns
// false and keeps the first reason on a malformed value.
class Reader {
 public:
  Reader(const Json& object, const std::string& where) : obj_(object), where_(where) {}

  const std::string& reason() const { return reason_; }

  bool is_object(std::string_view type_name) {
    if (obj_.is_object()) return true;
    return fail("", "invalid type: " + describe_value(obj_) + ", expected struct " + std::string(type_name));
  }

  // A required member; nullptr (with the reason set) when it is missing.
  const Json* required(const char* key) {
    auto it = obj_.find(key);
    if (it == obj_.end()) {
      fail("", std::string("missing field `") + key + "`");
      return nullptr;
    }
    return &*it;
  }
  // An optional member: nullptr when missing or null.
  const Json* optional(const char* key) {
    auto it = obj_.find(key);
    return it == obj_.end() || it->is_null() ? nullptr : &*it;
  }

  bool u64(const char* key, std::uint64_t& out) {
    const Json* v = required(key);
    return v && u64_value(*v, key, out);
  }
  bool boolean(const char* key, bool& out) {
    const Json* v = required(key);
    if (!v) return false;
    if (!v->is_boolean()) return fail(key, "invalid type: " + describe_value(*v) + ", expected a boolean");
    out = v->get<bool>();
    return true;
  }
  bool text(const char* key, std::string& out) {
    const Json* v = required(key);
    return v && text_value(*v, key, out);
  }
  bool opt_text(const char* key, std::optional<std::string>& out) {
    const Json* v = optional(key);
    if (!v) return true;
    std::string s;
    if (!text_value(*v, key, s)) return false;
    out = std::move(s);
    return true;
  }
  bool opt_i64(const char* key, std::optional<std::int64_t>& out) {
    const Json* v = optional(key);
    if (!v) return true;
    if (v->is_number_integer() && !v->is_number_unsigned()) {
      out = v->get<std::int64_t>();
      return true;
    }
    if (v->is_number_unsigned()) {
      if (v->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return fail(key, "invalid value: " + describe_value(*v) + ", expected i64");
      out = static_cast<std::int64_t>(v->get<std::uint64_t>());
      return true;
    }
    return fail(key, "invalid type: " + describe_value(*v) + ", expected i64");
  }
  bool opt_f64(const char* key, std::optional<double>& out) {
    const Json* v = optional(key);
    if (!v) return true;
    if (!v->is_number()) return fail(key, "invalid type: " + describe_value(*v) + ", expected f64");
    out = v->get<double>();
    return true;
  }
  // A list whose items `item` reads from (value, location) into a Result.
  // A list that older records do not carry: missing or null reads as empty.
  template <typename T, typename ItemReader>
  bool opt_list(const char* key, std::vector<T>& out, ItemReader item) {
    return optional(key) == nullptr || list(key, out, item);
  }
  template <typename T, typename ItemReader>
  bool list(const char* key, std::vector<T>& out, ItemReader item) {
    const Json* v = required(key);
    if (!v) return false;
    if (!v->is_array()) return fail(key, "invalid type: " + describe_value(*v) + ", expected a sequence");
    out.clear();
    out.reserve(v->size());
    for (std::size_t i = 0; i < v->size(); ++i) {
      Result<T> value = item((*v)[i], at(key) + "[" + std::to_string(i) + "]");
      if (!value.ok) {
        reason_ = std::move(value.error);
        return false;
      }
      out.push_back(std::move(value.value));
    }
    return true;
  }

  std::string at(std::string_view key) const {
    return where_.empty() ? std::string(key) : where_ + "." + std::string(key);
  }

 private:
  bool u64_value(const Json& v, const char* key, std::uint64_t& out) {
    if (v.is_number_unsigned()) {
      out = v.get<std::uint64_t>();
      return true;
    }
    if (v.is_number_integer()) return fail(key, "invalid value: " + describe_value(v) + ", expected u64");
    return fail(key, "invalid type: " + describe_value(v) + ", expected u64");
  }
  bool text_value(const Json& v, const char* key, std::string& out) {
    if (!v.is_string()) return fail(key, "invalid type: " + describe_value(v) + ", expected a string");
    out = v.get<std::string>();
    return true;
  }
  bool fail(std::string_view key, const std::string& what) {
    const std::string loc = key.empty() ? where_ : at(key);
    reason_ = loc.empty() ? what : loc + ": " + what;
    return false;
  }

  const Json& obj_;
  const std::string& where_;
  std::string reason_;
};

// The value `out` when `ok`, else the reader's reason.
template <typename T>
Result<T> read_result(bool ok, const Reader& r, T out) {
  if (!ok) return failure(r.reason());
  return out;
}

Result<TopSite> read_top_site(const Json& v, const std::string& where) {
  Reader r(v, where);
  TopSite out;
  const bool ok = r.is_object("TopSite") && r.text("host", out.host) && r.u64("visit_count", out.visit_count);
  return read_result(ok, r, std::move(out));
}

Result<TopTracker> read_top_tracker(const Json& v, const std::string& where) {
  Reader r(v, where);
  TopTracker out;
  const bool ok = r.is_object("TopTracker") && r.text("host", out.host) && r.u64("cookie_count", out.cookie_count);
  return read_result(ok, r, std::move(out));
}

Result<RecentVisit> read_recent_visit(const Json& v, const std::string& where) {
  Reader r(v, where);
  RecentVisit out;
  const bool ok = r.is_object("RecentVisit") && r.text("url", out.url) && r.text("title", out.title) &&
                  r.opt_i64("last_visit_unix", out.last_visit_unix);
  return read_result(ok, r, std::move(out));
}

Result<RecentSearch> read_recent_search(const Json& v, const std::string& where) {
  Reader r(v, where);
  RecentSearch out;
  const bool ok =
      r.is_object("RecentSearch") && r.text("query", out.query) && r.opt_i64("last_used_unix", out.last_used_unix);
  return read_result(ok, r, std::move(out));
}

Result<TraceSample> read_trace_sample(const Json& v, const std::string& where) {
  Reader r(v, where);
  TraceSample out;
  const bool ok = r.is_object("TraceSample") && r.text("text", out.text) && r.text("url", out.url) &&
                  r.opt_i64("unix_time", out.unix_time);
  return read_result(ok, r, std::move(out));
}

Result<KeptTrace> read_kept_trace(const Json& v, const std::string& where) {
  Reader r(v, where);
  KeptTrace out;
  const bool ok = r.is_object("KeptTrace") && r.text("store", out.store) && r.text("profile", out.profile) &&
                  r.text("file", out.file) && r.u64("entries", out.entries) &&
                  r.opt_i64("newest_unix", out.newest_unix) && r.list("samples", out.samples, read_trace_sample);
  return read_result(ok, r, std::move(out));
}

Result<std::string> read_text_item(const Json& v, const std::string& where) {
  if (v.is_string()) return v.get<std::string>();
  return failure(where + ": invalid type: " + describe_value(v) + ", expected a string");
}

}  // namespace

Result<BrowserScan> browser_scan_from_json(const Json& value, const std::string& where) {
  BrowserScan b;
  Reader r(value, where);
  const bool ok = r.is_object("BrowserScan") && r.text("browser", b.browser) && r.boolean("installed", b.installed) &&
                  r.opt_text("profile_path", b.profile_path) && r.u64("history_total", b.history_total) &&
                  r.opt_i64("history_oldest_unix", b.history_oldest_unix) &&
                  r.opt_i64("history_newest_unix", b.history_newest_unix) &&
                  r.opt_f64("history_years_span", b.history_years_span) &&
                  r.list("top_sites", b.top_sites, read_top_site) &&
                  r.list("recent_visits", b.recent_visits, read_recent_visit) &&
                  r.list("recent_searches", b.recent_searches, read_recent_search) &&
                  r.u64("cookies_total", b.cookies_total) &&
                  r.u64("cookies_unique_domains", b.cookies_unique_domains) &&
                  r.u64("cookies_third_party_estimate", b.cookies_third_party_estimate) &&
                  r.list("top_trackers", b.top_trackers, read_top_tracker) &&
                  r.u64("passwords_count", b.passwords_count) && r.u64("autofill_entries", b.autofill_entries) &&
                  r.list("warnings", b.warnings, read_text_item) && r.opt_list("profiles", b.profiles, read_text_item) &&
                  r.opt_list("traces", b.traces, read_kept_trace);
  return read_result(ok, r, std::move(b));
}

void add_to_host(HostCounts& counts, std::string_view host, std::uint64_t amount) {
  auto it = counts.find(host);
  if (it == counts.end()) it = counts.emplace(std::string(host), 0).first;
  // Saturates rather than wrapping on absurd visit counts.
  it->second = amount > std::numeric_limits<std::uint64_t>::max() - it->second
                   ? std::numeric_limits<std::uint64_t>::max()
                   : it->second + amount;
}

std::vector<TopSite> top_sites(const HostCounts& counts, std::size_t limit) {
  std::vector<const HostCounts::value_type*> entries;
  entries.reserve(counts.size());
  for (const auto& e : counts) entries.push_back(&e);
  const std::size_t keep = std::min(limit, entries.size());
  std::partial_sort(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(keep), entries.end(),
                    [](const auto* a, const auto* b) {
                      if (a->second != b->second) return a->second > b->second;
                      return a->first < b->first;
                    });
  std::vector<TopSite> out;
  out.reserve(keep);
  for (std::size_t i = 0; i < keep; ++i) out.push_back({entries[i]->first, entries[i]->second});
  return out;
}

}  // namespace cw::inventory
