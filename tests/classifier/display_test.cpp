// category_to_display: model codes to the catalog's labels and emoji.
#include <gtest/gtest.h>

#include "classifier/classifier.h"
#include "sensitivity/catalog.h"

namespace cw::classifier {
namespace {

TEST(CategoryToDisplay, MapsCodesLooselySpelled) {
  struct Case {
    std::string_view code;
    std::optional<std::pair<std::string, std::string>> expected;
  };
  const Case cases[] = {
      {"TAX", std::pair{std::string("Tax / IRS"), std::string("\U0001F4D1")}},
      {"MENTAL_HEALTH_CRISIS", std::pair{std::string("Mental health crisis"), std::string("\U0001F198")}},
      {" adult ", std::pair{std::string("Adult content"), std::string("\U0001F51E")}},
      {"job_search", std::pair{std::string("Job search"), std::string("\U0001F4BC")}},
      {"\tLegal\n", std::pair{std::string("Legal trouble"), std::string("\u2696\uFE0F")}},
      {"None", std::nullopt},
      {"NONE", std::nullopt},
      {"\u00a0NONE\u00a0", std::nullopt},
      {"\u00a0tax\u2003", std::pair{std::string("Tax / IRS"), std::string("\U0001F4D1")}},
      {"ADULTS", std::nullopt},
      {"HEALTH", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"JOB SEARCH", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(category_to_display(c.code), c.expected) << "code: '" << c.code << "'";
}

TEST(CategoryToDisplay, EveryCatalogCodeGivesItsOwnRow) {
  for (std::size_t i = 0; i < sensitivity::CATEGORY_CODES.size(); ++i) {
    auto shown = category_to_display(sensitivity::CATEGORY_CODES[i]);
    ASSERT_TRUE(shown) << sensitivity::CATEGORY_CODES[i];
    EXPECT_EQ(shown->first, sensitivity::SENSITIVITY_CATEGORIES[i].label);
    EXPECT_EQ(shown->second, sensitivity::SENSITIVITY_CATEGORIES[i].emoji);
  }
}

}  // namespace
}  // namespace cw::classifier
