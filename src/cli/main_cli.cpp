// clearwarden: the scanner for terminals and scripts.
//   clearwarden [--layout macos|linux] [--home DIR] COMMAND ...
//   clearwarden scan [--json] [--events]
//   clearwarden call COMMAND [JSON-ARGS] [--events]
//   clearwarden erase [--dry-run] [--keep HOST]... [--only CATEGORY,...] [--browser NAME]... [--json]
//   clearwarden restore [BACKUP] [--json]
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/platform.h"
#include "base/text.h"
#include "base/scan_progress.h"
#include "base/signal_cleanup.h"
#include "base/snapshot.h"
#include "base/task_pool.h"
#include "classifier/classifier.h"
#include "cli/full_scan.h"
#include "cli/report.h"
#include "cli/subcommands.h"
#include "cli/erase_cmd.h"
#include "commands/commands.h"

namespace {

int usage() {
  std::cerr << "usage: clearwarden [--layout macos|linux] [--home DIR] COMMAND ...\n"
               "  --layout macos|linux                   where data lies (default: this system's, or CLEARWARDEN_LAYOUT)\n"
               "  --home DIR                             scan the home folder DIR instead of this account's\n"
               "  clearwarden scan [--json] [--events]   full scan of this account, as a report or JSON\n"
               "  clearwarden call COMMAND [JSON-ARGS] [--events]\n"
               "                                         run one command and print its JSON result\n"
               "  clearwarden call --list                print the name of every command, one a line\n"
            << "  " << cw::cli::ERASE_USAGE << "\n  " << cw::cli::RESTORE_USAGE << "\n";
  for (const auto& sub : cw::cli::extra_subcommands()) std::cerr << "  " << sub.usage << "\n";
  return 2;
}

// Reads the options before the subcommand and selects the layout and home
// folder; answers the index of the subcommand, or -1 after printing an error.
int select_location_options(int argc, char** argv) {
  namespace platform = cw::platform;
  int i = 1;
  for (; i < argc; i += 2) {
    const std::string opt = argv[i];
    if (opt != "--layout" && opt != "--home") break;
    if (i + 1 >= argc) {
      std::cerr << "clearwarden: " << opt << " needs a value\n";
      return -1;
    }
    const std::string value = argv[i + 1];
    if (opt == "--layout") {
      const platform::Layout* layout = platform::layout_named(value);
      if (layout == nullptr) {
        std::cerr << "clearwarden: unknown layout '" << cw::terminal_safe(value) << "'; use macos or linux\n";
        return -1;
      }
      platform::select_layout(layout);
    } else {
      std::error_code ec;
      if (value.empty() || !std::filesystem::is_directory(value, ec)) {
        std::cerr << "clearwarden: --home '" << cw::terminal_safe(value) << "' is not a folder\n";
        return -1;
      }
      platform::select_home(std::filesystem::absolute(value, ec));
    }
  }
  if (auto env = platform::check_layout_env(); !env.ok) {
    std::cerr << "clearwarden: " << cw::terminal_safe(env.error) << "\n";
    return -1;
  }
  return i;
}

}  // namespace

int main(int argc, char** argv) {
  const int first = select_location_options(argc, argv);
  if (first < 0) return 2;
  std::vector<std::string> args;
  bool events = false;
  bool json = false;
  for (int i = first; i < argc; ++i) {
    if (std::strcmp(argv[i], "--events") == 0) events = true;
    else if (std::strcmp(argv[i], "--json") == 0) json = true;
    else args.emplace_back(argv[i]);
  }
  if (args.empty()) return usage();

  // Copies left by earlier runs that were killed go first.
  cw::sweep_stale_snapshots();
  for (const auto& sub : cw::cli::extra_subcommands())
    if (args[0] == sub.name) return sub.run(std::vector<std::string>(args.begin() + 1, args.end()));

  // From here on the program copies browser stores and may start the
  // classifier helper: an interrupt removes the copies and ends the helper
  // before the process ends.
  cw::end_cleanly_on_signals(cw::classifier::end_shared_client);
  struct HelperEnd {
    ~HelperEnd() { cw::classifier::end_shared_client(); }
  } helper_end;

  cw::EventBus bus;
  std::mutex err_mutex;
  if (events) {
    bus.subscribe([&](std::string_view name, const std::string& payload) {
      if (name != cw::SCAN_PROGRESS_EVENT) return;
      std::lock_guard lock(err_mutex);
      std::cerr << payload << "\n";
    });
  }
  cw::TaskPool pool;
  cw::commands::CommandContext ctx{bus, pool, {}};

  if (args[0] == "erase") return cw::cli::run_erase({args.begin() + 1, args.end()}, json, ctx);
  if (args[0] == "restore") return cw::cli::run_restore({args.begin() + 1, args.end()}, json);
  if (args[0] == "scan" && args.size() == 1) {
    // The report shows each section as soon as its part (and every part
    // before it) has finished; the JSON document comes whole at the end.
    std::size_t printed = 0;
    if (!json) cw::cli::print_report_start(std::cout);
    auto scan = cw::cli::run_full_scan(ctx, [&](const cw::cli::FullScan& so_far) {
      if (json) return;
      printed = cw::cli::print_finished_sections(std::cout, so_far, printed);
      std::cout.flush();
    });
    if (json) {
      std::cout << cw::dump_json_pretty(cw::cli::to_json(scan)) << "\n";
    } else {
      cw::cli::print_finished_sections(std::cout, scan, printed);
      cw::cli::print_report_end(std::cout);
    }
    if (const auto lost = bus.failed_deliveries(); lost > 0)
      std::cerr << "warning: " << lost << " progress event(s) could not be delivered\n";
    return scan.browsers.ok ? 0 : 1;
  }
  if (args[0] == "call" && args.size() == 2 && args[1] == "--list") {
    for (const auto& info : cw::commands::command_table()) std::cout << info.name << "\n";
    std::cout << cw::commands::OPEN_URL_COMMAND << "\n";
    return 0;
  }
  if (args[0] == "call" && (args.size() == 2 || args.size() == 3)) {
    cw::Json call_args = cw::Json::object();
    if (args.size() == 3) {
      call_args = cw::Json::parse(args[2], nullptr, false);
      if (call_args.is_discarded()) {
        std::cerr << "JSON-ARGS is not valid JSON\n";
        return 2;
      }
    }
    auto result = cw::commands::call_blocking(args[1], call_args, ctx);
    if (!result.ok) {
      std::cerr << result.error << "\n";
      return 1;
    }
    std::cout << cw::dump_json(result.value) << "\n";
    return 0;
  }
  return usage();
}
