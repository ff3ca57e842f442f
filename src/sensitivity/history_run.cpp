// The history classification run. Reads only snapshot copies of the
// browsers' history databases; never opens or writes the originals.
#include "sensitivity/history_run.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <unordered_set>

#include "base/platform.h"
#include "chromium/catalog.h"
#include "chromium/snapshot.h"
#include "chromium/times.h"
#include "fm_classifier/fm_classifier.h"
#include "sensitivity/catalog.h"
#include "url/url.h"

namespace cw::sensitivity {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kChromiumStatement =
    "SELECT url, title, last_visit_time FROM urls ORDER BY last_visit_time DESC LIMIT 20000";
constexpr std::string_view kSafariStatement =
    "SELECT i.url, COALESCE(v.title, '') AS title, v.visit_time\n"
    "         FROM history_items i JOIN history_visits v ON v.history_item = i.id\n"
    "         ORDER BY v.visit_time DESC LIMIT 20000";
constexpr std::string_view kFirefoxStatement =
    "SELECT url, COALESCE(title, ''), last_visit_date FROM moz_places\n"
    "             WHERE last_visit_date IS NOT NULL ORDER BY last_visit_date DESC LIMIT 20000";

constexpr auto kModelBudget = std::chrono::milliseconds(6000);
constexpr auto kModelRequestLimit = std::chrono::milliseconds(1200);
constexpr std::size_t kMinPromptBytes = 20;

enum class TimeBase { Chromium1601Micros, Safari2001Seconds, Firefox1970Micros };

struct Store {
  fs::path path;
  std::string browser;
  std::string_view statement;
  TimeBase time_base;
};

void emit(const EventBus* events, const ScanProgress& p) {
  if (events != nullptr) emit_progress(*events, p);
}

// Reads one store's rows into `candidates`, counting every row with a text URL.
void read_store(const Store& store, std::vector<Flagged>& candidates, std::uint64_t& total) {
  chromium::Snapshot snap(store.path, HISTORY_SNAPSHOT_PREFIX, HISTORY_SNAPSHOT_FALLBACK);
  if (!snap.ok()) return;
  chromium::Statement stmt(snap.db(), store.statement);
  while (stmt.step()) {
    auto url = stmt.text(0);
    if (!url) continue;
    ++total;
    const std::string title = stmt.text(1).value_or(std::string());
    auto flagged = classify_one(*url, title, store.browser);
    if (!flagged) continue;
    switch (store.time_base) {
      case TimeBase::Chromium1601Micros:
        flagged->last_visit_unix = chromium::chromium_time_to_unix(stmt.int64(2).value_or(0));
        break;
      case TimeBase::Safari2001Seconds:
        flagged->last_visit_unix = chromium::safari_time_to_unix(stmt.real(2).value_or(0.0));
        break;
      case TimeBase::Firefox1970Micros:
        flagged->last_visit_unix = chromium::firefox_time_to_unix(stmt.int64(2).value_or(0));
        break;
    }
    candidates.push_back(std::move(*flagged));
  }
}

std::string trim_ascii(std::string_view s) {
  const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return std::string(s);
}

std::optional<std::string> first_pair(const url::Url& u, std::string_view name) {
  std::string_view q = u.search;
  if (!q.empty() && q.front() == '?') q.remove_prefix(1);
  for (auto& [k, v] : url::parse_urlencoded(q))
    if (k == name) return v;
  return std::nullopt;
}

// The engines of the model prompts, as listed in the catalog.
std::string_view google_host() { return SEARCH_ENGINES[0].host; }
std::string_view bing_host() { return SEARCH_ENGINES[1].host; }
std::string_view duckduckgo_host() { return SEARCH_ENGINES[2].host; }

bool is_google(std::string_view host) {
  const std::string_view g = google_host();
  return host == g || (host.size() > g.size() && host.ends_with(g) && host[host.size() - g.size() - 1] == '.');
}

// Applies the model's verdicts to the candidates; true when one was applied.
bool rejudge_with_model(std::vector<Flagged>& candidates) {
  if (candidates.empty()) return false;
  const auto deadline = Clock::now() + kModelBudget;
  bool used = false;
  std::vector<std::size_t> removals;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (Clock::now() >= deadline) break;
    Flagged& c = candidates[i];
    const std::string prompt = model_prompt(c);
    if (prompt.size() < kMinPromptBytes) continue;
    auto answer = fm_classifier::classify_with_shared_client(prompt, std::min(Clock::now() + kModelRequestLimit, deadline));
    if (!answer || !answer->category || !answer->available) continue;
    std::string code = trim_ascii(*answer->category);
    for (char& ch : code)
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    const std::uint8_t score = answer->score.value_or(c.score);
    if (code == "NONE" || score == 0) {
      removals.push_back(i);
      used = true;
      continue;
    }
    if (auto display = fm_classifier::category_to_display(code)) {
      c.category = display->first;
      c.emoji = display->second;
    }
    c.score = std::min<std::uint8_t>(score, 10);
    if (answer->reason) c.reason = *answer->reason;
    used = true;
  }
  for (auto it = removals.rbegin(); it != removals.rend(); ++it)
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(*it));
  sort_candidates(candidates);
  return used;
}

}  // namespace

void sort_candidates(std::vector<Flagged>& candidates) {
  std::stable_sort(candidates.begin(), candidates.end(), [](const Flagged& a, const Flagged& b) {
    if (a.score != b.score) return a.score > b.score;
    // Absent times count as older than any time.
    if (a.last_visit_unix.has_value() != b.last_visit_unix.has_value()) return a.last_visit_unix.has_value();
    if (!a.last_visit_unix) return false;
    return *a.last_visit_unix > *b.last_visit_unix;
  });
}

std::string model_prompt(const Flagged& entry) {
  if (auto u = url::parse(entry.url)) {
    const std::string_view host = entry.host;
    if (is_google(host) && (u->pathname == "/" || u->pathname == "/search")) {
      if (auto q = first_pair(*u, "q")) {
        std::replace(q->begin(), q->end(), '+', ' ');
        return "User searched Google for: " + *q;
      }
    }
    if (host == duckduckgo_host()) {
      if (auto q = first_pair(*u, "q")) return "User searched DuckDuckGo for: " + *q;
    }
    if (host == bing_host() && u->pathname == "/search") {
      if (auto q = first_pair(*u, "q")) return "User searched Bing for: " + *q;
    }
  }
  const std::string t = trim_ascii(entry.title);
  if (t.empty() || t == entry.url || (t.size() >= 4 && t.starts_with("http")))
    return "User visited " + entry.host;
  return "User visited " + entry.host + " (page title: " + t + ")";
}

ClassificationResult classify_history_blocking(std::optional<std::uint32_t> top_n, const EventBus* events) {
  const std::uint64_t n = top_n.value_or(DEFAULT_TOP_N);
  emit(events, started(stage::URL_CLASSIFY, "URL sensitivity classifier"));

  std::vector<Flagged> candidates;
  ClassificationResult result;

  for (auto kind : chromium::ALL_BROWSER_KINDS) {
    auto dir = chromium::profile_dir(kind);
    if (!dir) continue;
    const fs::path history = *dir / "History";
    std::error_code ec;
    if (!fs::exists(history, ec)) continue;
    const std::string name(chromium::display_name(kind));
    emit(events, active_resource(stage::URL_CLASSIFY, name, "History database"));
    read_store({history, name, kChromiumStatement, TimeBase::Chromium1601Micros}, candidates,
               result.total_urls_scanned);
  }
  if (platform::home_dir()) {
    if (auto safari = platform::location(platform::Loc::SafariHistory)) {
      std::error_code ec;
      if (fs::exists(*safari, ec))
        read_store({*safari, "Safari", kSafariStatement, TimeBase::Safari2001Seconds}, candidates,
                   result.total_urls_scanned);
    }
    if (auto profiles = platform::location(platform::Loc::FirefoxProfiles)) {
      std::error_code ec;
      for (fs::directory_iterator it(*profiles, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path places = it->path() / "places.sqlite";
        std::error_code ec2;
        if (fs::exists(places, ec2))
          read_store({places, "Firefox", kFirefoxStatement, TimeBase::Firefox1970Micros}, candidates,
                     result.total_urls_scanned);
      }
    }
  }

  sort_candidates(candidates);
  {
    std::unordered_set<std::string> seen;
    std::vector<Flagged> unique;
    for (auto& c : candidates)
      if (seen.insert(registrable_domain(c.host)).second) unique.push_back(std::move(c));
    candidates = std::move(unique);
  }
  if (candidates.size() > 2 * n) candidates.resize(static_cast<std::size_t>(2 * n));
  result.used_foundation_models = rejudge_with_model(candidates);
  if (candidates.size() > n) candidates.resize(static_cast<std::size_t>(n));
  result.flagged = std::move(candidates);

  result.category_counts = count_by(result.flagged, &Flagged::category);

  Counts c;
  c.urls = result.total_urls_scanned;
  emit(events, active_counts(stage::URL_CLASSIFY, c));
  emit(events, done(stage::URL_CLASSIFY));
  return result;
}

Json to_json(const ClassificationResult& r) {
  Json j = Json::object();
  j["flagged"] = records_json(r.flagged);
  j["total_urls_scanned"] = r.total_urls_scanned;
  j["category_counts"] = count_list_json(r.category_counts);
  j["used_foundation_models"] = r.used_foundation_models;
  return j;
}

}  // namespace cw::sensitivity
