// The full scan as the interface runs it: the five scan commands side by
// side, and the privacy score of the browser inventory.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "commands/commands.h"

namespace cw::cli {

// The parts of a full scan, in the order the report shows them.
enum class Part : std::size_t { Browsers, History, AiHistory, AiPrompts, Secrets };
inline constexpr std::size_t PART_COUNT = 5;

struct FullScan {
  commands::CommandResult browsers;        // scan_browsers
  commands::CommandResult history;         // classify_history with the default topN
  commands::CommandResult ai_history;      // scan_ai_history
  commands::CommandResult ai_prompts;      // classify_ai_prompts with the default topN
  commands::CommandResult secrets;         // scan_secrets
  std::optional<commands::CommandResult> score;  // privacy_score, when the inventory succeeded
  // Which parts have answered (all of them once run_full_scan returns); the
  // browsers part counts as answered with its score.
  std::array<bool, PART_COUNT> finished{};

  bool has_finished(Part p) const { return finished[static_cast<std::size_t>(p)]; }
};

// Called as each part finishes, one call at a time, with the scan so far:
// only the finished parts' members may be read, and only during the call.
using PartFinished = std::function<void(const FullScan& so_far)>;

// Runs the five commands side by side on the pool, then, as soon as the
// inventory has answered, its privacy score. Copies each browser store once
// for all of them (base/snapshot.h's SharedSnapshots) and deletes every copy
// before answering.
FullScan run_full_scan(commands::CommandContext& ctx, const PartFinished& part_finished = {});

// One JSON document with every result (null for a failed section, with its
// error under "errors").
Json to_json(const FullScan& scan);

}  // namespace cw::cli
