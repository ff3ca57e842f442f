#include "cli/subcommands.h"

#include "cli/classify_url.h"

namespace cw::cli {

const std::vector<Subcommand>& extra_subcommands() {
  static const std::vector<Subcommand> list = {
      {"classify-url", "clearwarden classify-url URL [TITLE] [BROWSER]\n"
                       "                                         classify one history entry; prints it as JSON when sensitive",
       run_classify_url},
  };
  return list;
}

}  // namespace cw::cli
