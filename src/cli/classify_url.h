// `clearwarden classify-url URL [TITLE] [BROWSER]`: a debugging entry that
// runs classify_one on one history entry.
#pragma once

#include <string>
#include <vector>

namespace cw::cli {

// Prints the flagged entry as one JSON line, or nothing when the entry is not
// sensitive; 2 on a wrong argument count.
int run_classify_url(const std::vector<std::string>& args);

}  // namespace cw::cli
