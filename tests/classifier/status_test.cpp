// The fm_classifier_status probe: its three fixed texts, the helper's own
// error text, its 3-second limit, and the private helper it ends.
#include <gtest/gtest.h>

#include "classifier/classifier.h"
#include "classifier/test_hooks.h"
#include "support.h"

namespace cw::classifier {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

class StatusProbe : public ::testing::Test {
 protected:
  void TearDown() override { set_sidecar_override_for_tests(std::nullopt); }
  static std::string probe_json() { return dump_json(to_json(fm_classifier_status())); }
};

TEST_F(StatusProbe, ReportsTheFixedTexts) {
  TempDir tmp;
  set_sidecar_override_for_tests(tmp.path / "clearwarden-classifier");
  EXPECT_EQ(probe_json(), R"({"sidecar_present":false,"model_available":false,"error":"sidecar binary not found"})");

  set_sidecar_override_for_tests(tmp.path);  // a folder: found, cannot start
  EXPECT_EQ(probe_json(), R"({"sidecar_present":true,"model_available":false,"error":"failed to spawn"})");

  set_sidecar_override_for_tests(testing::built_helper());
  EXPECT_EQ(probe_json(), R"({"sidecar_present":true,"model_available":false,"error":"FoundationModels unavailable"})");

  set_sidecar_override_for_tests(testing::built_test_helper());
  EXPECT_EQ(probe_json(), R"({"sidecar_present":true,"model_available":true,"error":null})");
}

TEST_F(StatusProbe, PassesOnTheHelpersOwnError) {
  set_sidecar_override_for_tests(testing::built_test_helper());
  testing::ScopedEnv mode("CW_TEST_MODEL_MODE", "unavailable");
  auto s = fm_classifier_status();
  EXPECT_TRUE(s.sidecar_present);
  EXPECT_FALSE(s.model_available);
  ASSERT_TRUE(s.error);
  EXPECT_NE(s.error->find("Apple Intelligence not available"), std::string::npos);
}

TEST_F(StatusProbe, GivesUpAfterThreeSecondsAndEndsItsHelper) {
  TempDir tmp;
  const auto pid_file = tmp.path / "pid";
  set_sidecar_override_for_tests(
      testing::write_script(tmp.path / "silent", "echo $$ > '" + pid_file.string() + "'\nwhile IFS= read -r line; do :; done\n"));
  auto t0 = Clock::now();
  EXPECT_EQ(probe_json(), R"({"sidecar_present":true,"model_available":false,"error":"no response"})");
  EXPECT_LT(Clock::now() - t0, 3s + 1s);
  const pid_t pid = std::stoi(testing::read_file(pid_file));
  EXPECT_TRUE(testing::reaped(pid));
}

}  // namespace
}  // namespace cw::classifier
