// Installed profiles, from the catalog.
#include "erase/targets.h"

#include <algorithm>

namespace cw::erase {

using browsers::BrowserKind;

std::vector<Target> installed_targets(const std::vector<BrowserKind>& only) {
  std::vector<Target> out;
  for (const BrowserKind kind : browsers::inventory_kinds()) {
    if (!only.empty() && std::find(only.begin(), only.end(), kind) == only.end()) continue;
    for (auto& p : browsers::installed_profiles(kind)) out.push_back({kind, std::move(p.folder)});
  }
  return out;
}

}  // namespace cw::erase
