// The search for the helper executable. Existence checks only: it must never
// execute or open what it finds.
#include "classifier/locate.h"

#include <mutex>
#include <string>
#include <system_error>

#include "base/platform.h"

namespace cw::classifier {

namespace {

std::mutex override_mutex;
std::optional<fs::path> override_path;

// The parent folder, when `p` has one (the root has none).
std::optional<fs::path> parent_of(const fs::path& p) {
  fs::path parent = p.parent_path();
  if (parent.empty() || parent == p) return std::nullopt;
  return parent;
}

void add_folder(std::vector<fs::path>& out, const fs::path& folder) {
  out.push_back(folder / std::string(SIDECAR_NAME));
  out.push_back(folder / (std::string(SIDECAR_NAME) + "-" + std::string(SIDECAR_TARGET)));
}

bool entry_exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

}  // namespace

std::vector<fs::path> sidecar_candidates(const std::optional<fs::path>& exe) {
  std::vector<fs::path> out;
  if (exe) {
    if (auto dir = parent_of(*exe)) {
      add_folder(out, *dir);
      if (auto contents = parent_of(*dir)) {
        add_folder(out, *contents / "Resources" / "binaries");
        if (auto bundle = parent_of(*contents)) add_folder(out, *bundle / "binaries");
      }
    }
  }
  return out;
}

std::optional<fs::path> locate_sidecar_binary() {
  {
    std::lock_guard lock(override_mutex);
    if (override_path) {
      if (entry_exists(*override_path)) return *override_path;
      return std::nullopt;
    }
  }
  for (const auto& candidate : sidecar_candidates(platform::exe_path()))
    if (entry_exists(candidate)) return candidate;
  return std::nullopt;
}

void set_sidecar_override_for_tests(std::optional<fs::path> path) {
  std::lock_guard lock(override_mutex);
  override_path = std::move(path);
}

}  // namespace cw::classifier
