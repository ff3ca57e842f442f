// Installed profiles, from the catalog.
#include "erase/targets.h"

#include <algorithm>

#include "base/platform.h"

namespace cw::erase {

using browsers::BrowserKind;
using browsers::Engine;

namespace {

// The one catalog call that names a browser's profiles.
std::vector<std::filesystem::path> profiles_of(BrowserKind kind) {
  const auto& info = browsers::info(kind);
  switch (info.engine) {
    case Engine::Chromium:
      if (auto dir = browsers::profile_dir(kind)) return {*dir};
      return {};
    case Engine::Safari:
      if (auto dir = browsers::profile_dir(kind)) return {dir->parent_path()};
      return {};
    case Engine::Firefox:
      if (auto dir = platform::location(info.data)) return browsers::firefox_profiles(*dir);
      return {};
  }
  return {};
}

}  // namespace

std::vector<Target> installed_targets(const std::vector<BrowserKind>& only) {
  std::vector<Target> out;
  for (const auto& info : browsers::BROWSERS) {
    if (info.kind == BrowserKind::Arc) continue;
    if (!only.empty() && std::find(only.begin(), only.end(), info.kind) == only.end()) continue;
    for (auto& p : profiles_of(info.kind)) out.push_back({info.kind, std::move(p)});
  }
  return out;
}

}  // namespace cw::erase
