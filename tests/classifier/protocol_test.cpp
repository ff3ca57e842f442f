// The application's side of the line protocol: request lines and the reading
// rules for answer lines.
#include <gtest/gtest.h>

#include "classifier/protocol.h"

namespace cw::classifier {
namespace {

TEST(EncodeRequestLine, IdFirstCompactAndEscaped) {
  EXPECT_EQ(encode_request_line("1", "hello"), R"({"id":"1","prompt":"hello"})");
  // Line feeds, quotation marks and back slashes are escaped; non-ASCII text
  // travels as UTF-8; the line never holds a raw line feed.
  std::string line = encode_request_line("12", "two\nlines \"quoted\" \\ caf\u00e9 \U0001F51E");
  EXPECT_EQ(line, "{\"id\":\"12\",\"prompt\":\"two\\nlines \\\"quoted\\\" \\\\ caf\u00e9 \U0001F51E\"}");
  EXPECT_EQ(line.find('\n'), std::string::npos);
  // Invalid UTF-8 read from foreign files is replaced, never thrown on.
  EXPECT_EQ(encode_request_line("3", "a\xff" "b"), "{\"id\":\"3\",\"prompt\":\"a\xEF\xBF\xBD" "b\"}");
}

TEST(ParseResponseLine, AcceptsEveryShapeTheHelperWrites) {
  auto full = parse_response_line(
      R"({"id":"4","available":true,"category":"TAX","score":8,"reason":"Tax talk."})"
      "\n");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->id, "4");
  EXPECT_TRUE(full->available);
  EXPECT_EQ(full->category, "TAX");
  EXPECT_EQ(full->score, 8);
  EXPECT_EQ(full->reason, "Tax talk.");
  EXPECT_EQ(full->error, std::nullopt);

  auto failed = parse_response_line(R"({"id":"5","available":false,"error":"FoundationModels unavailable"})");
  ASSERT_TRUE(failed);
  EXPECT_FALSE(failed->available);
  EXPECT_EQ(failed->error, "FoundationModels unavailable");
  EXPECT_EQ(failed->category, std::nullopt);
  EXPECT_EQ(failed->score, std::nullopt);

  // Members in any order, nulls as absent, unknown members ignored, white
  // space around the object.
  auto loose = parse_response_line(
      " \t{\"extra\":{\"a\":[1]},\"error\":null,\"score\":null,\"available\":false,\"id\":\"6\",\"category\":null} \r\n");
  ASSERT_TRUE(loose);
  EXPECT_EQ(loose->id, "6");
  EXPECT_FALSE(loose->available);
  EXPECT_EQ(loose->error, std::nullopt);
  EXPECT_EQ(loose->score, std::nullopt);
}

TEST(ParseResponseLine, ScoreMustBeAnIntegerFrom0To255) {
  struct Case {
    const char* score;
    std::optional<int> expected;  // nullopt: the whole line is rejected
  };
  const Case cases[] = {{"0", 0},           {"11", 11},          {"255", 255},       {"-1", std::nullopt},
                        {"256", std::nullopt}, {"7.5", std::nullopt}, {"7.0", std::nullopt}, {"1e1", std::nullopt},
                        {"\"7\"", std::nullopt}, {"true", std::nullopt}, {"99999999999999999999999", std::nullopt}};
  for (const auto& c : cases) {
    auto r = parse_response_line(std::string(R"({"id":"1","available":true,"score":)") + c.score + "}");
    if (c.expected) {
      ASSERT_TRUE(r) << c.score;
      EXPECT_EQ(r->score, *c.expected) << c.score;
    } else {
      EXPECT_FALSE(r) << c.score;
    }
  }
}

TEST(ParseResponseLine, RejectsLinesThatBreakTheRules) {
  const std::string rejected[] = {
      "",
      "   \n",
      "not json",
      R"({"available":true})",                                  // no id
      R"({"id":7,"available":true})",                           // id not a string
      R"({"id":"1"})",                                          // no available
      R"({"id":"1","available":"true"})",                       // available not a boolean
      R"({"id":"1","available":null})",
      R"({"id":"1","available":true,"category":3})",            // text member of another type
      R"({"id":"1","available":true,"reason":["x"]})",
      R"({"id":"1","available":false,"error":false})",
      R"({"id":"1","available":true}{"id":"2","available":true})",  // two objects
      R"({"id":"1","available":true} x)",                       // trailing text
      R"([{"id":"1","available":true}])",                       // not an object
      "{\"id\":\"1\",\"available\":true,\"reason\":\"\xff\xfe\"}",  // invalid UTF-8
      "\xff{\"id\":\"1\",\"available\":true}",
  };
  for (const auto& line : rejected) EXPECT_FALSE(parse_response_line(line)) << line;
}

}  // namespace
}  // namespace cw::classifier
