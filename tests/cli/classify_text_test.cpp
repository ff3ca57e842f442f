// classify-text: the JSON verdict for flagged texts, silence for harmless
// ones, and exit status 0 either way.
#include <gtest/gtest.h>

#include <string>

#include "base/json.h"
#include "cli/classify_text.h"

namespace {

struct Case {
  std::string text;
  bool flagged;
  std::string judge;  // when flagged
};

TEST(ClassifyText, PrintsTheVerdictOnlyWhenFlagged) {
  const Case cases[] = {
      {"My therapist says I should stop taking my antidepressants, is that safe?", true, "rule-based"},
      {"I think I am going to file for bankruptcy next month, what happens to my car?", true, "sensitivity catalog"},
      {"How do I make a sourdough starter at home with rye flour?", false, ""},
      {"hi", false, ""},
      {std::string("my landlord wants to evict me \xff\xfe what are my rights as a tenant here?"), true, "rule-based"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStdout();
    const int rc = cw::cli::run_classify_text({c.text});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 0) << c.text;
    if (!c.flagged) {
      EXPECT_EQ(out, "") << c.text;
      continue;
    }
    const auto j = cw::Json::parse(out);
    EXPECT_TRUE(j.at("flagged").get<bool>()) << c.text;
    EXPECT_EQ(j.at("judge"), c.judge) << c.text;
    EXPECT_FALSE(j.at("category").get<std::string>().empty()) << c.text;
    EXPECT_GT(j.at("score").get<int>(), 0) << c.text;
    EXPECT_FALSE(j.at("reason").get<std::string>().empty()) << c.text;
  }
}

TEST(ClassifyText, WrongArgumentCountIsAUsageError) {
  EXPECT_EQ(cw::cli::run_classify_text({}), 2);
  EXPECT_EQ(cw::cli::run_classify_text({"a", "b"}), 2);
}

}  // namespace
