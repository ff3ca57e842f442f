// Test support: a temporary Linux home for the AI-tool readers, with the
// variables that could point them elsewhere (XDG folders, HISTFILE, the
// tools' own homes) cleared for the test and restored after it.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_home.h"

namespace cw::testing {

class AiToolHome : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "HISTFILE", "CODEX_HOME",
                             "CLAUDE_CONFIG_DIR", "LLM_USER_PATH", "CONTINUE_GLOBAL_DIR", "PYTHON_HISTORY"}) {
      const char* v = std::getenv(name);
      saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
      ::unsetenv(name);
    }
    platform::select_layout(&platform::LINUX_LAYOUT);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) ::setenv(name, value->c_str(), 1);
      else ::unsetenv(name);
    }
    TempHome::TearDown();
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

}  // namespace cw::testing
