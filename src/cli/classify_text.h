// `clearwarden classify-text TEXT`: a debugging entry that runs the prompt
// test on one typed text, the text counterpart of classify-url.
#pragma once

#include <string>
#include <vector>

namespace cw::cli {

// Prints the verdict as one JSON line ({"flagged", "category", "emoji",
// "score", "reason", "judge"}), or nothing when the text is not flagged;
// exit status 0 either way, 2 on a wrong argument count.
int run_classify_text(const std::vector<std::string>& args);

}  // namespace cw::cli
