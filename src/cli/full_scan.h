// The full scan as the interface runs it: the four scan commands side by
// side, then the privacy score of the browser inventory.
#pragma once

#include <optional>
#include <string>

#include "commands/commands.h"

namespace cw::cli {

struct FullScan {
  commands::CommandResult browsers;        // scan_browsers
  commands::CommandResult history;         // classify_history with the default topN
  commands::CommandResult ai_history;      // scan_ai_history
  commands::CommandResult ai_prompts;      // classify_ai_prompts with the default topN
  std::optional<commands::CommandResult> score;  // privacy_score, when the inventory succeeded
};

// Copies each browser store once for all four commands (base/snapshot.h's
// SharedSnapshots) and deletes every copy before answering.
FullScan run_full_scan(commands::CommandContext& ctx);

// One JSON document with every result (null for a failed section, with its
// error under "errors").
Json to_json(const FullScan& scan);

}  // namespace cw::cli
