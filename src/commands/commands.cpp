#include "commands/commands.h"

#include <array>
#include <condition_variable>
#include <exception>
#include <mutex>

#include "ai_tools/caches.h"
#include "base/signal_cleanup.h"
#include "base/text.h"
#include "classifier/classifier.h"
#include "commands/args.h"
#include "commands/erase_args.h"
#include "erase/restore.h"
#include "installer/installer.h"
#include "scans/ai_tool_scan/ai_tool_scan.h"
#include "scans/secret_scan/secret_scan.h"
#include "scans/history_run/history_run.h"
#include "scans/inventory/multi_scan.h"
#include "scans/inventory/privacy_score.h"
#include "scans/inventory/trackers.h"
#include "scans/prompt_scan/prompt_scan.h"

namespace cw::commands {

namespace {

// An operation bound to its arguments, ready to run.
using Operation = std::function<CommandResult()>;
// The bound operation, or the refusal text of its arguments.
using Prepared = Result<Operation>;
using Prepare = Prepared (*)(const Json& args, CommandContext& ctx);

struct Row {
  CommandInfo info;
  Prepare prepare;
};

CommandResult nothing_or_error(const Result<>& done) {
  return done.ok ? CommandResult::success(nullptr) : CommandResult::failure(done.error);
}

CommandResult no_host(std::string_view what) {
  return CommandResult::failure(std::string(what) + " is not available without a window");
}

constexpr std::string_view kClassifyHistory = "classify_history";
constexpr std::string_view kClassifyAiPrompts = "classify_ai_prompts";
constexpr std::string_view kPrivacyScore = "privacy_score";

// The table; its size follows from its rows.
const auto ROWS = std::to_array<Row>({
    {{"scan_browsers", RunsOn::Inline, {}},
     [](const Json&, CommandContext& ctx) -> Prepared {
       return Operation([&ctx] {
         return CommandResult::success(inventory::to_json(inventory::scan_browsers(ctx.events)));
       });
     }},
    {{kPrivacyScore, RunsOn::Inline, {}},
     [](const Json& args, CommandContext& ctx) -> Prepared {
       auto value = required_value(args, kPrivacyScore, "scan");
       if (!value.ok) return failure(value.error);
       auto scan = inventory::multi_scan_from_json(*value.value);
       if (!scan.ok) return failure(invalid_args(kPrivacyScore, "scan", scan.error));
       return Operation([&ctx, scan = std::move(scan.value)] {
         return CommandResult::success(static_cast<unsigned>(inventory::privacy_score(scan, ctx.events)));
       });
     }},
    {{"scan_ai_history", RunsOn::Inline, {}},
     [](const Json&, CommandContext& ctx) -> Prepared {
       return Operation([&ctx] {
         return CommandResult::success(ai_tool_scan::to_json(ai_tool_scan::scan_ai_history(ctx.events)));
       });
     }},
    {{kClassifyHistory, RunsOn::Task, "classify_history task failed: "},
     [](const Json& args, CommandContext& ctx) -> Prepared {
       auto top_n = optional_u32(args, kClassifyHistory, "topN");
       if (!top_n.ok) return failure(top_n.error);
       return Operation([&events = ctx.events, n = top_n.value.value_or(DEFAULT_TOP_N)] {
         return CommandResult::success(history_run::to_json(
             history_run::classify_history(n, &events, classifier::classify_with_shared_client)));
       });
     }},
    {{kClassifyAiPrompts, RunsOn::Task, "scan task failed: "},
     [](const Json& args, CommandContext& ctx) -> Prepared {
       auto top_n = optional_u32(args, kClassifyAiPrompts, "topN");
       if (!top_n.ok) return failure(top_n.error);
       auto use_fm = optional_bool(args, kClassifyAiPrompts, "useFm");
       if (!use_fm.ok) return failure(use_fm.error);
       return Operation([&events = ctx.events, n = top_n.value.value_or(DEFAULT_TOP_N), fm = use_fm.value.value_or(true)] {
         return CommandResult::success(
             prompt_scan::to_json(prompt_scan::run_scan(n, fm, events, classifier::classify_with_shared_client)));
       });
     }},
    {{"scan_secrets", RunsOn::Task, "secret scan failed: "},
     [](const Json&, CommandContext&) -> Prepared {
       return Operation([] { return CommandResult::success(secret_scan::to_json(secret_scan::run_secret_scan())); });
     }},
    {{"clear_ai_caches", RunsOn::Task, "clear task failed: "},
     [](const Json&, CommandContext&) -> Prepared {
       return Operation([] { return CommandResult::success(ai_tools::to_json(ai_tools::clear_ai_caches_blocking())); });
     }},
    {{ERASE_BROWSER_DATA, RunsOn::Task, "erase task failed: "},
     [](const Json& args, CommandContext& ctx) -> Prepared {
       auto request = erase_request(args);
       if (!request.ok) return failure(request.error);
       request.value.is_tracker = [](std::string_view host) { return inventory::tracker_domain_of(host).has_value(); };
       request.value.events = &ctx.events;
       return Operation([req = std::move(request.value)] {
         return CommandResult::success(erase::to_json(erase::erase_browser_data(req)));
       });
     }},
    {{LIST_ERASE_BACKUPS, RunsOn::Task, "backup task failed: "},
     [](const Json&, CommandContext&) -> Prepared {
       return Operation([] { return CommandResult::success(erase::to_json(erase::list_erase_backups())); });
     }},
    {{RESTORE_ERASE_BACKUP, RunsOn::Task, "restore task failed: "},
     [](const Json& args, CommandContext&) -> Prepared {
       auto backup = backup_named(args, RESTORE_ERASE_BACKUP);
       if (!backup.ok) return failure(backup.error);
       return Operation([folder = std::move(backup.value)] {
         const StopHold hold;
         auto restored = erase::restore_backup(folder);
         return restored.ok ? CommandResult::success(erase::to_json(folder, restored.value))
                            : CommandResult::failure(restored.error);
       });
     }},
    {{DELETE_ERASE_BACKUP, RunsOn::Task, "delete task failed: "},
     [](const Json& args, CommandContext&) -> Prepared {
       auto backup = backup_named(args, DELETE_ERASE_BACKUP);
       if (!backup.ok) return failure(backup.error);
       return Operation([folder = std::move(backup.value)] {
         const StopHold hold;
         return nothing_or_error(erase::delete_backup(folder));
       });
     }},
    {{"estimate_ai_cache_size", RunsOn::Task, "estimate task failed: "},
     [](const Json&, CommandContext&) -> Prepared {
       return Operation([] { return CommandResult::success(ai_tools::estimate_ai_cache_size()); });
     }},
    {{"fm_classifier_status", RunsOn::Inline, {}},
     [](const Json&, CommandContext&) -> Prepared {
       return Operation([] { return CommandResult::success(classifier::to_json(classifier::fm_classifier_status())); });
     }},
    {{"is_running_from_dmg", RunsOn::Inline, {}},
     [](const Json&, CommandContext&) -> Prepared {
       return Operation([] { return CommandResult::success(installer::is_running_from_dmg()); });
     }},
    {{"install_to_applications", RunsOn::Inline, {}},
     [](const Json&, CommandContext&) -> Prepared {
       return Operation([] { return nothing_or_error(installer::install_to_applications()); });
     }},
    {{"start_window_drag", RunsOn::Inline, {}},
     [](const Json&, CommandContext& ctx) -> Prepared {
       return Operation([&ctx] {
         return ctx.hooks.start_window_drag ? nothing_or_error(ctx.hooks.start_window_drag())
                                            : no_host("start_window_drag");
       });
     }},
    {{"tray_hide_window", RunsOn::Inline, {}},
     [](const Json&, CommandContext& ctx) -> Prepared {
       return Operation([&ctx] {
         return ctx.hooks.tray_hide_window ? nothing_or_error(ctx.hooks.tray_hide_window())
                                           : no_host("tray_hide_window");
       });
     }},
});

// Only web addresses are handed to the default browser; anything else (file:,
// custom schemes, javascript:) could launch programs or open local files.
bool is_web_address(std::string_view url) {
  return (starts_with_nocase(url, "https://") || starts_with_nocase(url, "http://")) &&
         url.find_first_of(" \t\r\n") == std::string_view::npos;
}

Prepared prepare_open_url(const Json& args, CommandContext& ctx) {
  constexpr std::string_view cmd = "open_url";
  auto url = required_value(args, cmd, "url");
  if (!url.ok) return failure(url.error);
  const Json* u = url.value;
  if (!u->is_string())
    return failure(invalid_args(cmd, "url", "invalid type: " + describe_value(*u) + ", expected a string"));
  auto with = optional_string(args, cmd, "with");
  if (!with.ok) return failure(with.error);
  if (with.value) return failure(invalid_args(cmd, "with", "opening with a named application is not allowed"));
  std::string address = u->get<std::string>();
  if (!is_web_address(address)) return failure("only http and https addresses can be opened");
  return Operation([&ctx, address] {
    return ctx.hooks.open_url ? nothing_or_error(ctx.hooks.open_url(address)) : no_host("open_url");
  });
}

}  // namespace

CommandResult run_guarded(const std::function<CommandResult()>& work, std::string_view prefix) {
  try {
    return work();
  } catch (const std::exception& e) {
    return CommandResult::failure(std::string(prefix) + e.what());
  } catch (...) {
    return CommandResult::failure(std::string(prefix) + "the task ended abnormally");
  }
}

std::span<const CommandInfo> command_table() {
  static const auto infos = [] {
    std::array<CommandInfo, ROWS.size()> out{};
    for (std::size_t i = 0; i < ROWS.size(); ++i) out[i] = ROWS[i].info;
    return out;
  }();
  return infos;
}

bool dispatch(std::string_view name, const Json& args, CommandContext& ctx, Reply reply) {
  static const Json kEmpty = Json::object();
  const Json& a = args.is_null() ? kEmpty : args;

  Prepared prepared;
  RunsOn runs = RunsOn::Inline;
  std::string_view prefix;
  if (name == OPEN_URL_COMMAND) {
    prepared = prepare_open_url(a, ctx);
  } else {
    const Row* row = nullptr;
    for (const Row& r : ROWS)
      if (r.info.name == name) row = &r;
    if (row == nullptr) return false;
    runs = row->info.runs;
    prefix = row->info.failure_prefix;
    if (!a.is_object())
      prepared = failure(std::string("invalid args for command `") + std::string(name) +
                         "`: invalid type: " + describe_value(a) + ", expected a map");
    else
      prepared = row->prepare(a, ctx);
  }

  if (!prepared.ok) {
    reply(CommandResult::failure(prepared.error));
    return true;
  }
  Operation op = std::move(prepared.value);
  if (runs == RunsOn::Inline) {
    // Inline commands absorb their problems; the guard only protects the host.
    reply(run_guarded(op, {}));
    return true;
  }
  try {
    ctx.pool.post([op = std::move(op), prefix, reply] { reply(run_guarded(op, prefix)); });
  } catch (const std::exception& e) {
    reply(CommandResult::failure(std::string(prefix) + e.what()));
  }
  return true;
}

CommandResult call_blocking(std::string_view name, const Json& args, CommandContext& ctx) {
  std::mutex m;
  std::condition_variable cv;
  std::optional<CommandResult> answer;
  const bool known = dispatch(name, args, ctx, [&](CommandResult r) {
    std::lock_guard lock(m);
    answer = std::move(r);
    cv.notify_all();
  });
  if (!known) return CommandResult::failure("unknown command " + std::string(name));
  std::unique_lock lock(m);
  cv.wait(lock, [&] { return answer.has_value(); });
  return std::move(*answer);
}

}  // namespace cw::commands
