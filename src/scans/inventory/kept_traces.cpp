#include "scans/inventory/kept_traces.h"

#include "base/text.h"
#include "browsers/traces.h"

namespace cw::inventory {

void add_kept_traces(browsers::Engine engine, const std::filesystem::path& profile, std::string_view profile_name,
                     BrowserScan& out) {
  for (auto& store : browsers::read_trace_stores(engine, profile)) {
    if (store.warning) out.warnings.push_back(sanitize_utf8(*store.warning));
    KeptTrace t;
    t.store = std::string(store.store);
    t.profile = std::string(profile_name);
    t.file = sanitize_utf8(store.file.native());
    t.entries = store.entries;
    t.newest_unix = store.newest_unix;
    for (auto& s : store.samples) t.samples.push_back({sanitize_utf8(s.text), sanitize_utf8(s.url), s.unix_time});
    out.traces.push_back(std::move(t));
  }
}

}  // namespace cw::inventory
