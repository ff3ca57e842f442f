// One history entry to a flagged entry, search-term extraction and the
// registrable domain. Pure functions over their arguments and the constant
// tables: never touches files, clocks or shared state.
#include "sensitivity/classify.h"

#include <algorithm>
#include <array>

#include "base/text.h"
#include "sensitivity/catalog.h"
#include "sensitivity/matcher.h"
#include "url/url.h"

namespace cw::sensitivity {
namespace {

// Schemes that are never web pages; checked case-sensitively on the raw text.
constexpr std::array<std::string_view, 7> REJECTED_PREFIXES = {
    "chrome://", "about:", "file://", "javascript:", "data:", "blob:", "view-source:"};

// A search term that is itself an address carries no search text.
constexpr std::array<std::string_view, 5> ADDRESS_PREFIXES = {"http://", "https://", "//", "ftp://", "www."};

bool is_host_or_subdomain(std::string_view host, std::string_view domain) {
  if (host == domain) return true;
  return host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.';
}

bool is_result_path(const SearchEngine& e, std::string_view path) {
  for (auto p : e.exact_paths)
    if (path == p) return true;
  for (auto p : e.path_prefixes)
    if (path.starts_with(p)) return true;
  return false;
}

// The title as matched: nothing when it is blank or only repeats an address.
std::string_view title_for_matching(std::string_view title, std::string_view url) {
  if (trim_unicode(title).empty() || title == url || title.starts_with("http://") || title.starts_with("https://"))
    return {};
  return title;
}

}  // namespace

std::string_view strip_www(std::string_view host) {
  while (host.starts_with("www.")) host.remove_prefix(4);
  return host;
}

std::string search_term(std::string_view host, std::string_view path, std::string_view search) {
  const SearchEngine* engine = nullptr;
  for (const auto& e : SEARCH_ENGINES)
    if (is_host_or_subdomain(host, e.host)) {
      engine = &e;
      break;
    }
  if (!engine) return {};
  if (host != engine->host && !engine->any_subdomain) return {};
  if (!is_result_path(*engine, path)) return {};

  if (search.starts_with('?')) search.remove_prefix(1);
  for (auto& [name, value] : url::parse_urlencoded(search)) {
    if (name != engine->param) continue;
    const std::string probe = ascii_lower(trim_unicode(value));
    for (auto prefix : ADDRESS_PREFIXES)
      if (std::string_view(probe).starts_with(prefix)) return {};
    return std::move(value);
  }
  return {};
}

std::optional<Flagged> classify_one(std::string_view url, std::string_view title, std::string_view browser) {
  for (auto prefix : REJECTED_PREFIXES)
    if (url.starts_with(prefix)) return std::nullopt;
  const auto parsed = url::parse(url);
  if (!parsed) return std::nullopt;

  const std::string_view host = strip_www(parsed->hostname);
  const std::string_view path = parsed->pathname;
  const std::string query = search_term(host, path, parsed->search);

  // Host and path stay joined as in the address (a path is "" or begins with
  // "/"), so that host-with-path patterns such as "linkedin.com/jobs" match.
  std::string text;
  text.reserve(host.size() + path.size() + query.size() + title.size() + 2);
  text.append(host).append(path).append(" ").append(query).append(" ").append(title_for_matching(title, url));
  const auto match = match_haystack(lower_full(text));
  if (!match) return std::nullopt;

  return Flagged{std::string(url), std::string(title), std::string(host), std::nullopt, std::string(browser),
                 match->label,     match->emoji,       match->score,      match->reason};
}

std::string registrable_domain(std::string_view host) {
  const std::string_view rest = strip_www(host);
  const auto last_dot = rest.rfind('.');
  if (last_dot == std::string_view::npos) return std::string(rest);
  const auto second_dot = last_dot == 0 ? std::string_view::npos : rest.rfind('.', last_dot - 1);
  const std::string_view last2 = second_dot == std::string_view::npos ? rest : rest.substr(second_dot + 1);
  if (second_dot != std::string_view::npos &&
      std::find(TWO_LABEL_SUFFIXES.begin(), TWO_LABEL_SUFFIXES.end(), last2) != TWO_LABEL_SUFFIXES.end()) {
    const auto third_dot = second_dot == 0 ? std::string_view::npos : rest.rfind('.', second_dot - 1);
    return std::string(third_dot == std::string_view::npos ? rest : rest.substr(third_dot + 1));
  }
  return std::string(last2);
}

Json to_json(const Flagged& f) {
  Json j = Json::object();
  j["url"] = f.url;
  j["title"] = f.title;
  j["host"] = f.host;
  j["last_visit_unix"] = opt_json(f.last_visit_unix);
  j["browser"] = f.browser;
  j["category"] = f.category;
  j["emoji"] = f.emoji;
  j["score"] = f.score;
  j["reason"] = f.reason;
  return j;
}

}  // namespace cw::sensitivity
