// `clearwarden serve [--port N]`: runs the loopback server until interrupted.
#pragma once

#include <string>
#include <vector>

namespace cw::shell {

inline constexpr const char* SERVE_USAGE =
    "clearwarden serve [--port N]            serve the interface to a browser on this machine\n"
    "                                         (127.0.0.1 only; prints the one URL to open)";

int run_serve(const std::vector<std::string>& args);

}  // namespace cw::shell
