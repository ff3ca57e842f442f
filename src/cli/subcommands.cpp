#include "cli/subcommands.h"

#include "cli/classify_text.h"
#include "cli/classify_url.h"
#include "shell/serve_cmd.h"

namespace cw::cli {

const std::vector<Subcommand>& extra_subcommands() {
  static const std::vector<Subcommand> list = {
      {"classify-url", "clearwarden classify-url URL [TITLE] [BROWSER]\n"
                       "                                         classify one history entry; prints it as JSON when sensitive",
       run_classify_url},
      {"classify-text", "clearwarden classify-text TEXT\n"
                        "                                         judge one typed text; prints the verdict as JSON when sensitive",
       run_classify_text},
      {"serve", cw::shell::SERVE_USAGE, cw::shell::run_serve},
  };
  return list;
}

}  // namespace cw::cli
