// Test support: Debian's own shells run as a person would, with a test's
// home, so that they write their history files themselves.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace cw::testing {

// Whether `program` is on PATH.
inline bool have_program(const char* program) {
  return std::system(("command -v " + std::string(program) + " > /dev/null 2>&1").c_str()) == 0;
}

// Runs `shell_command` with `input` on its standard input (written to a file
// in `scratch`), HOME set to `home`, `env` added and nothing else of this
// process's environment; returns when the shell has exited.
inline void run_shell(const std::filesystem::path& home, const std::filesystem::path& scratch,
                      const std::string& input, const std::string& env, const std::string& shell_command) {
  const std::filesystem::path script = scratch / "input.txt";
  std::ofstream(script) << input;
  const std::string cmd = "env -i HOME='" + home.string() + "' PATH=/usr/bin:/bin TERM=dumb " + env + " " +
                          shell_command + " < '" + script.string() + "' > /dev/null 2>&1";
  (void)std::system(cmd.c_str());
}

}  // namespace cw::testing
