// One browser-history entry to a flagged entry: search-term extraction from
// known result pages, the text that is matched, and the registrable domain
// used to keep one entry per site. Pure functions: no I/O, any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"

namespace cw::sensitivity {

// A flagged history entry. `category`, `emoji`, `score` and `reason` come
// from the winning catalog row (the history run may replace them with the
// model's verdict); `last_visit_unix` is filled by the history run.
struct Flagged {
  std::string url;    // exactly as read from the store
  std::string title;  // exactly as read
  std::string host;   // parsed host without leading "www." labels; "" when none
  std::optional<std::int64_t> last_visit_unix;
  std::string browser;
  std::string category;
  std::string emoji;
  std::uint8_t score = 0;
  std::string reason;
};

Json to_json(const Flagged& f);

// Nothing when the URL is not a web page, does not parse, or matches no
// catalog row.
std::optional<Flagged> classify_one(std::string_view url, std::string_view title, std::string_view browser);

// The search term of a known search engine's result page, decoded, or "" when
// the URL is not one (or the term is itself an address). `host` is the
// parsed host without leading "www."; `search` the URL's query ("?..." or "").
std::string search_term(std::string_view host, std::string_view path, std::string_view search);

// The part of a host that a person registers: the last two labels, or three
// when the last two form a listed two-label suffix. Leading "www." labels are
// dropped; a host of one label (or "") is returned as it is.
std::string registrable_domain(std::string_view host);

// True when `host` is `domain` or one of its sub-domains.
bool is_host_or_subdomain(std::string_view host, std::string_view domain);

// Removes leading "www." labels.
std::string_view strip_www(std::string_view host);

}  // namespace cw::sensitivity
