#include "browsers/session_files.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>

#include "base/files.h"
#include "base/json.h"
#include "base/text.h"
#include "browsers/times.h"
#include "decoders/mozlz4.h"
#include "decoders/snss.h"

namespace cw::browsers {

namespace fs = std::filesystem;

namespace {

// The whole file, or the reason it was not read.
Result<std::string> read_capped(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec) return failure(ec.message());
  if (size > SESSION_FILE_MAX_BYTES) return failure("file is larger than this program reads");
  std::ifstream in(file, std::ios::binary);
  if (!in) return failure("cannot be opened");
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return bytes;
}

// Collects one store's pages and typed texts over several files.
class SessionTally {
 public:
  explicit SessionTally(fs::path file) {
    out_.store = TRACE_SESSIONS;
    out_.file = std::move(file);
  }

  void page(std::string url, std::string title, std::optional<std::int64_t> when) {
    if (url.empty()) return;
    if (when) out_.newest_unix = out_.newest_unix ? std::max(*out_.newest_unix, *when) : *when;
    if (!seen_.insert({url, title}).second) return;
    ++out_.entries;
    pages_.push_back(cut_sample(title.empty() ? url : title, url, when));
  }
  void typed(std::string text, std::string url, std::optional<std::int64_t> when) {
    if (trim_unicode(text).empty()) return;
    keep_typed(out_.typed, {std::move(text), std::move(url), when, TypedWhere::Session});
  }
  void warn(std::string text) {
    if (!out_.warning) out_.warning = std::move(text);
  }

  TraceStore finish() && {
    std::stable_sort(pages_.begin(), pages_.end(), [](const TraceSample& a, const TraceSample& b) {
      if (!a.unix_time) return false;
      if (!b.unix_time) return true;
      return *a.unix_time > *b.unix_time;
    });
    if (pages_.size() > TRACE_SAMPLES_MAX) pages_.resize(TRACE_SAMPLES_MAX);
    out_.samples = std::move(pages_);
    return std::move(out_);
  }

 private:
  TraceStore out_;
  std::set<std::pair<std::string, std::string>> seen_;
  std::vector<TraceSample> pages_;
};

// Page-state texts that are the browser's own bookkeeping, not typed text:
// addresses, the form-state marker and the form controls' type names.
bool bookkeeping(std::string_view text, std::string_view url) {
  static constexpr std::string_view CONTROL_TYPES[] = {
      "textarea", "text",     "email", "search", "password", "tel",  "url",    "number", "select-one",
      "select-multiple", "checkbox", "radio", "hidden", "date", "datetime-local", "month", "week", "time",
      "color", "range", "file"};
  for (auto type : CONTROL_TYPES)
    if (text == type) return true;
  if (text == url || text.starts_with("http://") || text.starts_with("https://") || text.starts_with("about:") ||
      text.starts_with("chrome:") || text.starts_with("data:") || text.starts_with("blob:"))
    return true;
  return text.find("serialized form state") != std::string_view::npos;
}

// Session files newest first (by name the time they were written; by
// modification time the order they were written).
std::vector<fs::path> newest_files(const std::vector<fs::path>& files) {
  std::vector<fs::path> out = files;
  if (out.size() > SESSION_FILES_MAX) out.resize(SESSION_FILES_MAX);
  return out;
}

// Strings of a Firefox form-data object ("id" and "xpath" maps of field
// values, "innerHTML" of an editable page), depth-bounded.
void form_strings(const Json& v, int depth, const std::function<void(const std::string&)>& each) {
  if (depth > 8) return;
  if (v.is_string()) {
    each(v.get_ref<const std::string&>());
  } else if (v.is_object()) {
    for (auto it = v.begin(); it != v.end(); ++it)
      if (it.key() != "url") form_strings(it.value(), depth + 1, each);
  } else if (v.is_array()) {
    for (const auto& item : v) form_strings(item, depth + 1, each);
  }
}

std::optional<std::int64_t> ms_time(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return std::nullopt;
  const double ms = it->get<double>();
  if (!(ms > 0) || ms > 9.2e15) return std::nullopt;
  return static_cast<std::int64_t>(ms / 1000);
}

// Walks a Firefox session: every object's "entries" list gives pages (with
// the time of the tab that holds them, "closedAt" or "lastAccessed"), every
// "formdata" object typed texts.
void walk_firefox(const Json& v, std::optional<std::int64_t> when, int depth, SessionTally& tally) {
  if (depth > 64) return;
  if (v.is_array()) {
    for (const auto& item : v) walk_firefox(item, when, depth + 1, tally);
    return;
  }
  if (!v.is_object()) return;
  if (auto t = ms_time(v, "closedAt")) when = t;
  else if (auto a = ms_time(v, "lastAccessed")) when = a;
  std::string last_url;
  if (const auto entries = v.find("entries"); entries != v.end() && entries->is_array()) {
    for (const auto& e : *entries) {
      if (!e.is_object()) continue;
      const auto url = e.find("url");
      if (url == e.end() || !url->is_string()) continue;
      const auto title = e.find("title");
      last_url = url->get<std::string>();
      tally.page(last_url, title != e.end() && title->is_string() ? title->get<std::string>() : std::string(), when);
    }
  }
  if (const auto form = v.find("formdata"); form != v.end() && form->is_object()) {
    const auto url = form->find("url");
    const std::string page = url != form->end() && url->is_string() ? url->get<std::string>() : last_url;
    form_strings(*form, 0, [&](const std::string& s) { tally.typed(s, page, when); });
  }
  for (auto it = v.begin(); it != v.end(); ++it)
    if (it.key() != "formdata") walk_firefox(it.value(), when, depth + 1, tally);
}

}  // namespace

std::optional<TraceStore> read_chromium_sessions(const fs::path& profile) {
  const fs::path folder = profile / "Sessions";
  std::vector<std::pair<fs::path, decoders::SnssKind>> files;
  for (const auto& f : entries_newest_first(folder)) {
    const std::string name = f.filename().string();
    if (is_folder(f)) continue;
    if (name.starts_with("Session_")) files.emplace_back(f, decoders::SnssKind::Session);
    else if (name.starts_with("Tabs_")) files.emplace_back(f, decoders::SnssKind::Tabs);
  }
  if (files.empty()) return std::nullopt;
  if (files.size() > SESSION_FILES_MAX) files.resize(SESSION_FILES_MAX);
  SessionTally tally(folder);
  for (const auto& [file, kind] : files) {
    const std::string name = sanitize_utf8(file.filename().native());
    auto bytes = read_capped(file);
    if (!bytes.ok) {
      tally.warn("read Sessions/" + name + ": " + bytes.error);
      continue;
    }
    auto decoded = decoders::decode_snss(bytes.value, kind);
    if (!decoded.ok) {
      tally.warn("read Sessions/" + name + ": " + decoded.error);
      continue;
    }
    if (decoded.value.truncated) tally.warn("read Sessions/" + name + ": the last command is cut short");
    for (auto& nav : decoded.value.navigations) {
      const auto when = nav.chromium_time ? chromium_time_to_unix(*nav.chromium_time) : std::nullopt;
      for (auto& text : nav.page_texts)
        if (!bookkeeping(text, nav.url)) tally.typed(std::move(text), nav.url, when);
      tally.page(std::move(nav.url), std::move(nav.title), when);
    }
  }
  return std::move(tally).finish();
}

std::optional<TraceStore> read_firefox_sessions(const fs::path& profile) {
  std::vector<fs::path> files;
  if (const fs::path main = profile / "sessionstore.jsonlz4"; path_exists(main) && !is_folder(main))
    files.push_back(main);
  for (const auto& f : entries_newest_first(profile / "sessionstore-backups")) {
    const std::string name = f.filename().string();
    if (!is_folder(f) && (name.ends_with(".jsonlz4") || name.ends_with(".baklz4") || name.find(".jsonlz4-") != std::string::npos))
      files.push_back(f);
  }
  if (files.empty()) return std::nullopt;
  files = newest_files(files);
  SessionTally tally(files.front());
  for (const auto& file : files) {
    const std::string name = sanitize_utf8(fs::relative(file, profile).native());
    auto bytes = read_capped(file);
    if (!bytes.ok) {
      tally.warn("read " + name + ": " + bytes.error);
      continue;
    }
    auto json = decoders::decode_mozlz4(bytes.value);
    if (!json.ok) {
      tally.warn("read " + name + ": " + json.error);
      continue;
    }
    const Json session = Json::parse(json.value, nullptr, false);
    if (session.is_discarded() || !session.is_object()) {
      tally.warn("read " + name + ": not a session file");
      continue;
    }
    walk_firefox(session, std::nullopt, 0, tally);
  }
  return std::move(tally).finish();
}

}  // namespace cw::browsers
