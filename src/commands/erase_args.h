// The arguments of `erase_browser_data`: "selection" (the erase dialog's
// record, required; a missing flag takes the dialog's default), "dryRun"
// (boolean, default false) and "browsers" (display names, default every
// installed browser). Refusals use the bridge's "invalid args" texts.
#pragma once

#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "erase/erase.h"

namespace cw::commands {

inline constexpr std::string_view ERASE_BROWSER_DATA = "erase_browser_data";

// The request without its tracker test and event bus, or the refusal text.
Result<erase::Request> erase_request(const Json& args);

}  // namespace cw::commands
