// The classify-url debugging entry. Reads nothing but its arguments and
// writes only to standard output and error.
#include "cli/classify_url.h"

#include <iostream>

#include "base/json.h"
#include "sensitivity/classify.h"

namespace cw::cli {

int run_classify_url(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 3) {
    std::cerr << "usage: clearwarden classify-url URL [TITLE] [BROWSER]\n";
    return 2;
  }
  const std::string title = args.size() > 1 ? args[1] : "";
  const std::string browser = args.size() > 2 ? args[2] : "";
  if (auto flagged = sensitivity::classify_one(args[0], title, browser))
    std::cout << dump_json(sensitivity::to_json(*flagged)) << "\n";
  return 0;
}

}  // namespace cw::cli
