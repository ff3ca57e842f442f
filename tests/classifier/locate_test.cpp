// Where the helper executable is looked for, in which order, and what counts
// as found.
#include <gtest/gtest.h>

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
#if defined(CW_DEV_SIDECAR_LOOKUP) && CW_DEV_SIDECAR_LOOKUP
  for (const char* dir : {"src/shell/binaries", "../src/shell/binaries", "./binaries", "binaries"}) {
    expected.push_back(fs::path(dir) / "clearwarden-classifier");
    expected.push_back(fs::path(dir) / "clearwarden-classifier-aarch64-apple-darwin");
  }
#endif
  EXPECT_EQ(sidecar_candidates(exe), expected);
}

TEST(SidecarCandidates, StopsWhereTheExecutableHasNoMoreParents) {
  auto at_root = sidecar_candidates(fs::path("/clearwarden-app"));
  ASSERT_GE(at_root.size(), 2u);
  EXPECT_EQ(at_root[0], fs::path("/clearwarden-classifier"));
  EXPECT_EQ(at_root[1], fs::path("/clearwarden-classifier-aarch64-apple-darwin"));
  if (at_root.size() > 2) {
    EXPECT_EQ(at_root[2].begin()->string(), "src");  // working-directory entries follow
  }

  auto unknown = sidecar_candidates(std::nullopt);
  for (const auto& c : unknown) EXPECT_TRUE(c.is_relative()) << c;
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

}  // namespace
}  // namespace cw::classifier
