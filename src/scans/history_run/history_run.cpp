// The history classification run. Reads only snapshot copies of the
// browsers' history databases; never opens or writes the originals.
#include "scans/history_run/history_run.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <unordered_set>

#include "base/files.h"
#include "base/platform.h"
#include "base/task_pool.h"
#include "base/text.h"
#include "browsers/catalog.h"
#include "browsers/history.h"
#include "classifier/rejudge.h"
#include "sensitivity/catalog.h"
#include "url/url.h"

namespace cw::history_run {

namespace fs = std::filesystem;

namespace {

using browsers::BrowserKind;
using sensitivity::registrable_domain;
using sensitivity::SEARCH_ENGINES;
using browsers::Engine;
using browsers::HistoryStore;

void emit(const EventBus* events, const ScanProgress& p) {
  if (events != nullptr) emit_progress(*events, p);
}

// Reads one store's rows into `candidates`, counting every row with a text
// URL; a store that fails to open or reads as damaged is named in a warning.
void read_store(const HistoryStore& store, std::vector<Flagged>& candidates, ClassificationResult& result) {
  const auto failure = browsers::read_history(store, {HISTORY_ROW_LIMIT}, HISTORY_SNAPSHOT_PREFIX,
                                              HISTORY_SNAPSHOT_FALLBACK, [&](browsers::HistoryEntry&& e) {
                           ++result.total_urls_scanned;
                           auto flagged = sensitivity::classify_one(e.url, e.title, e.browser);
                           if (flagged) {
                             flagged->last_visit_unix = e.unix_time;
                             candidates.push_back(std::move(*flagged));
                           }
                           return true;
                         });
  if (auto warning = browsers::history_warning(store, failure)) result.warnings.push_back(std::move(*warning));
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

bool is_google(std::string_view host) { return sensitivity::is_host_or_subdomain(host, google_host()); }

// Applies the model's verdicts to the candidates; true when one was applied.
bool rejudge_with_model(std::vector<Flagged>& candidates, const classifier::Classifier& classify) {
  if (candidates.empty()) return false;
  classifier::RejudgeLimits limits;
  limits.deadline = classifier::Clock::now() + MODEL_BUDGET;
  limits.min_prompt_bytes = MODEL_MIN_PROMPT_BYTES;
  const std::size_t answered = classifier::rejudge(
      candidates, {&Flagged::category, &Flagged::emoji, &Flagged::score, &Flagged::reason},
      [](const Flagged& c) -> std::optional<std::string> { return model_prompt(c); }, limits, classify);
  sort_candidates(candidates);
  return answered > 0;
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
  const std::string t(trim_unicode(entry.title));
  if (t.empty() || t == entry.url || (t.size() >= 4 && t.starts_with("http")))
    return "User visited " + entry.host;
  return "User visited " + entry.host + " (page title: " + t + ")";
}

ClassificationResult classify_history(std::uint32_t top_n, const EventBus* events,
                                      const classifier::Classifier& classify) {
  const std::uint64_t n = top_n;
  emit(events, started(stage::URL_CLASSIFY, "URL sensitivity classifier"));

  // Every installed history store, in catalog order.
  std::vector<HistoryStore> stores;
  for (BrowserKind kind : browsers::inventory_kinds()) {
    const browsers::BrowserInfo& b = browsers::info(kind);
    for (const auto& profile : browsers::installed_profiles(kind)) {
      fs::path history = browsers::history_database(kind, profile);
      if (!path_exists(history)) continue;
      // Safari keeps one history without profiles.
      std::string profile_label = b.engine == Engine::Safari ? std::string() : profile.name;
      stores.push_back({b.engine, std::move(history), std::string(b.name), std::move(profile_label)});
    }
  }

  // The stores are read side by side, each into its own part; the parts are
  // joined in catalog order, so the result is the one reading them one
  // after another gives.
  struct Part {
    std::vector<Flagged> candidates;
    ClassificationResult counts;
  };
  std::vector<Part> parts(stores.size());
  run_spread(stores.size(), [&](std::size_t i) {
    if (stores[i].engine == Engine::Chromium)
      emit(events, active_resource(stage::URL_CLASSIFY, stores[i].browser, "History database"));
    read_store(stores[i], parts[i].candidates, parts[i].counts);
  });
  std::vector<Flagged> candidates;
  ClassificationResult result;
  for (Part& part : parts) {
    std::move(part.candidates.begin(), part.candidates.end(), std::back_inserter(candidates));
    result.total_urls_scanned += part.counts.total_urls_scanned;
    std::move(part.counts.warnings.begin(), part.counts.warnings.end(), std::back_inserter(result.warnings));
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
  result.used_foundation_models = rejudge_with_model(candidates, classify);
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
  j["warnings"] = r.warnings;
  return j;
}

}  // namespace cw::history_run
