// The inventory's part of the stores that outlive "clear history": one
// KeptTrace per store a profile keeps (browsers/traces.h), with its count,
// newest time and samples, and the store's warning in the record's warnings.
// Typed text is not kept here: the prompt scan judges it.
#pragma once

#include <filesystem>
#include <string_view>

#include "browsers/catalog.h"
#include "scans/inventory/browser_scan.h"

namespace cw::inventory {

void add_kept_traces(browsers::Engine engine, const std::filesystem::path& profile, std::string_view profile_name,
                     BrowserScan& out);

}  // namespace cw::inventory
