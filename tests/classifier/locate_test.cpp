// Where the helper executable is looked for, in which order, and what counts
// as found.
#include <gtest/gtest.h>

#include "base/platform.h"
#include "classifier/client.h"
#include "classifier/locate.h"
#include "classifier/test_hooks.h"
#include "support.h"

namespace cw::classifier {
namespace {

using testing::TempDir;
using testing::write_file;

std::optional<fs::path> first_existing(const std::vector<fs::path>& candidates) {
  for (const auto& c : candidates)
    if (fs::exists(c)) return c;
  return std::nullopt;
}

TEST(SidecarCandidates, BundleFoldersFirstPlainNameBeforeSuffixed) {
  const fs::path exe = "/Apps/Clearwarden.app/Contents/MacOS/clearwarden-app";
  std::vector<fs::path> expected = {
      "/Apps/Clearwarden.app/Contents/MacOS/clearwarden-classifier",
      "/Apps/Clearwarden.app/Contents/MacOS/clearwarden-classifier-aarch64-apple-darwin",
      "/Apps/Clearwarden.app/Contents/Resources/binaries/clearwarden-classifier",
      "/Apps/Clearwarden.app/Contents/Resources/binaries/clearwarden-classifier-aarch64-apple-darwin",
      "/Apps/Clearwarden.app/binaries/clearwarden-classifier",
      "/Apps/Clearwarden.app/binaries/clearwarden-classifier-aarch64-apple-darwin",
  };
  EXPECT_EQ(sidecar_candidates(exe), expected);
}

TEST(SidecarCandidates, StopsWhereTheExecutableHasNoMoreParents) {
  auto at_root = sidecar_candidates(fs::path("/clearwarden-app"));
  EXPECT_EQ(at_root, (std::vector<fs::path>{"/clearwarden-classifier", "/clearwarden-classifier-aarch64-apple-darwin"}));
  // No executable path: no candidate at all, and never a relative one.
  EXPECT_TRUE(sidecar_candidates(std::nullopt).empty());
}

TEST(SidecarCandidates, FindsTheHelperInABundle) {
  TempDir tmp;
  const fs::path contents = tmp.path / "Clearwarden.app" / "Contents";
  const fs::path exe = contents / "MacOS" / "clearwarden-app";
  write_file(exe, "");

  // Only under the suffixed name in the resources folder.
  const fs::path suffixed = contents / "Resources" / "binaries" / "clearwarden-classifier-aarch64-apple-darwin";
  write_file(suffixed, "");
  EXPECT_EQ(first_existing(sidecar_candidates(exe)), suffixed);

  // Only under the suffixed name beside the executable: found before the
  // resources folder.
  const fs::path beside_suffixed = contents / "MacOS" / "clearwarden-classifier-aarch64-apple-darwin";
  write_file(beside_suffixed, "");
  EXPECT_EQ(first_existing(sidecar_candidates(exe)), beside_suffixed);

  // The plain name wins over the suffixed one; a folder counts as found.
  const fs::path plain = contents / "MacOS" / "clearwarden-classifier";
  fs::create_directories(plain);
  EXPECT_EQ(first_existing(sidecar_candidates(exe)), plain);
}

TEST(LocateSidecarBinary, OverrideIsFoundOnlyWhenItExists) {
  TempDir tmp;
  set_sidecar_override_for_tests(tmp.path / "missing");
  EXPECT_EQ(locate_sidecar_binary(), std::nullopt);
  EXPECT_EQ(FmClient::spawn(), std::nullopt);
  set_sidecar_override_for_tests(tmp.path);
  EXPECT_EQ(locate_sidecar_binary(), tmp.path);
  // A folder named like the helper is found, and starting it fails.
  EXPECT_EQ(FmClient::spawn(), std::nullopt);
  set_sidecar_override_for_tests(std::nullopt);
}

TEST(LocateSidecarBinary, FindsTheBuiltHelperBesideTheTestProgram) {
  // The test programs live in the build root beside the helper.
  set_sidecar_override_for_tests(std::nullopt);
  auto found = locate_sidecar_binary();
  ASSERT_TRUE(found);
  EXPECT_TRUE(fs::equivalent(*found, testing::built_helper()));
}

TEST(LocateSidecarBinary, AHelperPlantedInTheWorkingDirectoryIsNeverChosen) {
  TempDir tmp;
  for (const char* dir : {"binaries", "src/shell/binaries"}) write_file(tmp.path / dir / "clearwarden-classifier", "");
  write_file(tmp.path / "clearwarden-classifier", "");
  const fs::path before = fs::current_path();
  fs::current_path(tmp.path);
  set_sidecar_override_for_tests(std::nullopt);
  const auto found = locate_sidecar_binary();
  fs::current_path(before);
  ASSERT_TRUE(found);
  EXPECT_TRUE(fs::equivalent(*found, testing::built_helper()));
  for (const auto& c : sidecar_candidates(platform::exe_path())) EXPECT_TRUE(c.is_absolute()) << c;
}

}  // namespace
}  // namespace cw::classifier
