// Further subcommands of the command-line program (debugging entries and the
// loopback server), registered in one list.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cw::cli {

struct Subcommand {
  std::string_view name;
  std::string_view usage;
  std::function<int(const std::vector<std::string>& args)> run;
};

const std::vector<Subcommand>& extra_subcommands();

}  // namespace cw::cli
