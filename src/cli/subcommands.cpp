#include "cli/subcommands.h"

namespace cw::cli {

const std::vector<Subcommand>& extra_subcommands() {
  static const std::vector<Subcommand> list = {};
  return list;
}

}  // namespace cw::cli
