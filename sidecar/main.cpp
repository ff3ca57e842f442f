// clearwarden-classifier: answers classification requests on standard input
// with the on-device model's verdicts on standard output, one JSON line each.
// It reads no arguments, files or settings.
#include <csignal>
#include <iostream>

#include "helper_loop.h"
#include "model.h"

int main() {
  // A parent that stops reading must not kill the helper mid-loop: the failed
  // write is reported on standard error and the loop carries on.
  std::signal(SIGPIPE, SIG_IGN);
  std::ios::sync_with_stdio(false);
  const cw::classifier::ModelStartup startup = cw::classifier::start_model();
  return cw::classifier::run_helper_loop(startup, std::cin, /*out_fd=*/1, /*err_fd=*/2);
}
