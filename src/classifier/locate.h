// Where the classifier helper executable is looked for. Only reads the file
// system; it must never start, open or change anything it finds.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace cw::classifier {

namespace fs = std::filesystem;

inline constexpr std::string_view SIDECAR_NAME = "clearwarden-classifier";
// The suffixed name: plain name, a hyphen and this fixed target name (also on
// Intel processors).
inline constexpr std::string_view SIDECAR_TARGET = "aarch64-apple-darwin";

// Every place the helper may be, in search order; in each folder the plain
// name comes before the suffixed one. Beside the running executable `exe`,
// in "Resources/binaries" above it and in "binaries" in the bundle folder.
// Never relative to the working directory: a program started in a folder
// holding a "binaries/clearwarden-classifier" must not run it. Nothing when
// the executable's path is unknown.
std::vector<fs::path> sidecar_candidates(const std::optional<fs::path>& exe);

// The first candidate at which any file-system entry exists (its kind and
// permissions are not tested); nothing when none does.
std::optional<fs::path> locate_sidecar_binary();

// Tests only: look at exactly `path` instead of the candidates (found when it
// exists); std::nullopt restores the normal search.
void set_sidecar_override_for_tests(std::optional<fs::path> path);

}  // namespace cw::classifier
