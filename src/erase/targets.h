// Which profile folders an erase acts on: every installed browser's profiles,
// as the browser catalog reports them, each with the folder that holds the
// browser's running-instance lock. Reads file status only.
#pragma once

#include <filesystem>
#include <vector>

#include "browsers/catalog.h"

namespace cw::erase {

struct Target {
  browsers::BrowserKind kind;
  // Chromium family and Firefox: the profile folder. Safari: the folder of
  // its History.db.
  std::filesystem::path profile;
};

// Installed browsers' profiles in catalog order, limited to `only` when it is
// not empty. Arc is left out: its data is read for AI traces only.
std::vector<Target> installed_targets(const std::vector<browsers::BrowserKind>& only);

}  // namespace cw::erase
