// The command table: every command the interface can call, whether it runs
// inline or as a task on the blocking pool, how its arguments are read, and
// how its failures are reported. Only this module knows JSON argument objects.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "base/scan_progress.h"
#include "base/task_pool.h"

namespace cw::commands {

// A command's answer: a JSON value (null for "nothing") or an error text.
using CommandResult = Result<Json>;

using Reply = std::function<void(CommandResult)>;

// The number of entries the two classification commands return when "topN"
// is not given.
inline constexpr std::uint32_t DEFAULT_TOP_N = 8;

// What the hosting program provides. A missing hook answers an error text.
struct HostHooks {
  // Acts on the window that made the call.
  std::function<Result<>()> start_window_drag;
  std::function<Result<>()> tray_hide_window;
  // Opens an http(s) address in the default browser.
  std::function<Result<>(const std::string& url)> open_url;
};

// Shared by every call; it must outlive the task commands it started.
struct CommandContext {
  const EventBus& events;
  TaskPool& pool;
  HostHooks hooks;
};

enum class RunsOn { Inline, Task };

// The URL opener's command, answered beside the table.
inline constexpr std::string_view OPEN_URL_COMMAND = "plugin:opener|open_url";

struct CommandInfo {
  std::string_view name;
  RunsOn runs;
  // For task commands: the text put before the description of a task that
  // ended abnormally.
  std::string_view failure_prefix;
};

// The table's rows, in table order.
std::span<const CommandInfo> command_table();

// Dispatches one invocation. Returns false, without side effects, when the
// name is not a command. Otherwise `reply` is called exactly once: before
// dispatch returns for inline commands and refused arguments, later and from
// a pool thread for task commands. `args` may be null (an empty object).
bool dispatch(std::string_view name, const Json& args, CommandContext& ctx, Reply reply);

// The guard every command runs under (inline ones with no prefix): turns an
// abnormal end into the command's failure text, `prefix` followed by the
// exception's what() (or "the task ended abnormally" for one that is not a
// std::exception). The one place an unexpected exception stops
// (base/result.h).
CommandResult run_guarded(const std::function<CommandResult()>& work, std::string_view prefix);

// Runs a command to completion on the calling thread's behalf (waiting for a
// task command). For the command-line program and tests. Unknown names
// answer an error text.
CommandResult call_blocking(std::string_view name, const Json& args, CommandContext& ctx);

}  // namespace cw::commands
