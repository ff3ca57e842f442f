// clearwarden: the scanner for terminals and scripts.
//   clearwarden scan [--json] [--events]
//   clearwarden call COMMAND [JSON-ARGS] [--events]
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/scan_progress.h"
#include "base/task_pool.h"
#include "cli/full_scan.h"
#include "cli/report.h"
#include "cli/subcommands.h"
#include "commands/commands.h"

namespace {

int usage() {
  std::cerr << "usage:\n"
               "  clearwarden scan [--json] [--events]   full scan of this account, as a report or JSON\n"
               "  clearwarden call COMMAND [JSON-ARGS] [--events]\n"
               "                                         run one command and print its JSON result\n";
  for (const auto& sub : cw::cli::extra_subcommands()) std::cerr << "  " << sub.usage << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  bool events = false;
  bool json = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--events") == 0) events = true;
    else if (std::strcmp(argv[i], "--json") == 0) json = true;
    else args.emplace_back(argv[i]);
  }
  if (args.empty()) return usage();

  for (const auto& sub : cw::cli::extra_subcommands())
    if (args[0] == sub.name) return sub.run(std::vector<std::string>(args.begin() + 1, args.end()));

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

  if (args[0] == "scan" && args.size() == 1) {
    auto scan = cw::cli::run_full_scan(ctx);
    if (json) std::cout << cw::dump_json_pretty(cw::cli::to_json(scan)) << "\n";
    else cw::cli::print_report(std::cout, scan);
    return scan.browsers.ok ? 0 : 1;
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
