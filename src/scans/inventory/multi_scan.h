// The multi-browser inventory: one BrowserScan for each browser of the
// catalog's inventory (browsers/catalog.h), and the totals over them.
// Reads the browsers' stores only through private snapshots; writes nothing
// of the user's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "base/scan_progress.h"
#include "scans/inventory/browser_scan.h"

namespace cw::inventory {

struct MultiScan {
  std::vector<BrowserScan> browsers;
  std::uint64_t total_history = 0;
  std::uint64_t total_cookies = 0;
  std::uint64_t total_third_party = 0;
  std::uint64_t total_passwords = 0;
  std::uint64_t total_autofill = 0;
  std::uint32_t installed_count = 0;
};

inline constexpr std::string_view BROWSERS_TITLE = "Browser histories";

// One record per browser of browsers::inventory_kinds(), in that order: always
// Chrome, Chromium, Microsoft Edge, Brave, Opera, Vivaldi, Safari and Firefox,
// also where the layout cannot hold a browser (Safari on Linux), then each
// installed release channel or package. Reports progress under the
// "browsers" stage. Never fails.
MultiScan scan_browsers(const EventBus& events);

// Appends a record, adds it to the totals and reports the totals so far.
void add_record(MultiScan& scan, BrowserScan record, const EventBus& events);

Json to_json(const MultiScan& scan);
// Reads a MultiScan back from JSON (unknown keys ignored). A malformed value
// fails with its reason.
Result<MultiScan> multi_scan_from_json(const Json& value);

}  // namespace cw::inventory
