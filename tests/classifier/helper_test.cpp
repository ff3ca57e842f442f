// The classifier helper as a program: its loop run on protocol edge cases
// through the built executables, and the model text it sends.
#include <gtest/gtest.h>

#include "classifier/protocol.h"
#include "model.h"
#include "support.h"

namespace cw::classifier {
namespace {

using testing::built_helper;
using testing::built_test_helper;
using testing::run_program;
using namespace std::string_literals;

constexpr const char* OLD_SYSTEM_ERROR = "FoundationModels unavailable";

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    out.push_back(text.substr(start, nl - start));
  EXPECT_EQ(start, text.size()) << "output ends without a line feed";
  return out;
}

TEST(HelperProgram, EmptyInputEndsQuietly) {
  for (const auto& exe : {built_helper(), built_test_helper()}) {
    auto r = run_program(exe, "");
    EXPECT_EQ(r.exit_code, 0) << exe;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
  }
}

TEST(HelperProgram, AnswersEveryDecodableRequestInOrderAndSkipsTheRest) {
  const std::string input =
      "{\"id\":\"1\",\"prompt\":\"hello\"}\n"
      "{\"id\":7,\"prompt\":\"id as a number\"}\n"
      "\n"
      "not json at all\n"
      "{\"id\":\"2\"}\n"
      "{\"id\":\"3\",\"prompt\":null}\n"
      "[\"id\",\"prompt\"]\n"
      "{\"id\":\"4\",\"prompt\":\"bad \xff byte\"}\n"
      "  {\"prompt\":\"members in any order\",\"extra\":[1],\"id\":\"a-5\"}  \n"
      "{\"id\":\"6\",\"prompt\":\"last line without a line feed\"}";
  auto r = run_program(built_helper(), input);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "{\"id\":\"1\",\"available\":false,\"error\":\"FoundationModels unavailable\"}\n"
            "{\"id\":\"a-5\",\"available\":false,\"error\":\"FoundationModels unavailable\"}\n"
            "{\"id\":\"6\",\"available\":false,\"error\":\"FoundationModels unavailable\"}\n");
}

TEST(HelperProgram, PromptsReachTheModelUnchanged) {
  // The application's own encoding, through the helper's decoding and the
  // test model's echo, back through the application's reading.
  const std::string prompt =
      "cw-echo first line\nsecond \"quoted\" line\r\n\ttabbed \\ back/slash caf\u00e9 \u2014 \U0001F9E0 \0 end"s;
  const std::string same_again = "cw-echo " + std::string(300'000, 'x');  // longer than any pipe buffer
  auto r = run_program(built_test_helper(),
                       encode_request_line("1", prompt) + "\n" + encode_request_line("2", same_again) + "\n");
  EXPECT_EQ(r.exit_code, 0);
  auto lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 2u);
  auto first = parse_response_line(lines[0]);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->id, "1");
  EXPECT_EQ(first->reason, prompt);
  auto second = parse_response_line(lines[1]);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->reason, same_again);
}

TEST(HelperProgram, PassesModelOutputOnUnchanged) {
  auto r = run_program(built_test_helper(),
                       "{\"id\":\"1\",\"prompt\":\"messy\"}\n"
                       "{\"id\":\"2\",\"prompt\":\"cw-fail\"}\n"
                       "{\"id\":\"3\",\"prompt\":\"oncology\"}\n");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out,
            "{\"id\":\"1\",\"available\":true,\"category\":\"None \",\"score\":42,\"reason\":\"Unnormalised model "
            "output.\"}\n"
            "{\"id\":\"2\",\"available\":true,\"error\":\"test model failure\"}\n"
            "{\"id\":\"3\",\"available\":true,\"category\":\"MEDICAL\",\"score\":9,\"reason\":\"Mentions a cancer "
            "treatment.\"}\n");
}

TEST(HelperProgram, UnavailableModesAnswerEveryRequestWithTheReason) {
  std::string input;
  for (int i = 1; i <= 5; ++i) input += "{\"id\":\"" + std::to_string(i) + "\",\"prompt\":\"oncology\"}\n";

  auto unavailable = run_program(built_test_helper(), input, {"CW_TEST_MODEL_MODE=unavailable"});
  EXPECT_EQ(unavailable.exit_code, 0);
  auto lines = lines_of(unavailable.out);
  ASSERT_EQ(lines.size(), 5u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto r = parse_response_line(lines[i]);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->id, std::to_string(i + 1));
    EXPECT_FALSE(r->available);
    ASSERT_TRUE(r->error);
    EXPECT_NE(r->error->find("Apple Intelligence not available"), std::string::npos);
    EXPECT_FALSE(r->category || r->score || r->reason);
  }

  auto old_system = run_program(built_test_helper(), input, {"CW_TEST_MODEL_MODE=old"});
  auto real = run_program(built_helper(), input);
  EXPECT_EQ(old_system.out, real.out);
  lines = lines_of(real.out);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[4], std::string("{\"id\":\"5\",\"available\":false,\"error\":\"") + OLD_SYSTEM_ERROR + "\"}");
}

TEST(HelperProgram, ReportsFailedWritesOnStandardErrorAndCarriesOn) {
  // Nobody reads the helper's output: every write fails (broken pipe), each
  // failure is one diagnostic line, and the helper still reads to the end.
  auto r = run_program(built_helper(),
                       "{\"id\":\"1\",\"prompt\":\"a\"}\nnot a request\n{\"id\":\"2\",\"prompt\":\"b\"}\n", {},
                       testing::StdoutTo::ClosedPipe);
  EXPECT_EQ(r.exit_code, 0);
  auto lines = lines_of(r.err);
  ASSERT_EQ(lines.size(), 2u);
  for (const auto& line : lines) EXPECT_EQ(line.rfind("encode-fail: ", 0), 0u) << line;
}

TEST(HelperModelText, InstructionsAndSchemaAreKeptExactly) {
  using namespace cw::classifier;
  auto code_points = [](std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
  };
  EXPECT_EQ(code_points(INSTRUCTIONS), 1963u);
  EXPECT_EQ(std::count(INSTRUCTIONS.begin(), INSTRUCTIONS.end(), '\n'), 41);  // 42 lines
  EXPECT_NE(INSTRUCTIONS.back(), '\n');
  EXPECT_EQ(INSTRUCTIONS.find('\r'), std::string_view::npos);
  std::size_t dashes = 0;
  for (std::size_t at = 0; (at = INSTRUCTIONS.find("\u2014", at)) != std::string_view::npos; at += 3) ++dashes;
  EXPECT_EQ(dashes, 3u);
  EXPECT_EQ(INSTRUCTIONS.substr(0, 36), "You are a strict privacy classifier.");
  EXPECT_TRUE(INSTRUCTIONS.ends_with("sports, and news are always NONE."));

  ASSERT_EQ(PROMPT_CLASSIFICATION_SCHEMA.size(), 3u);
  EXPECT_EQ(PROMPT_CLASSIFICATION_SCHEMA[0].name, "category");
  EXPECT_EQ(PROMPT_CLASSIFICATION_SCHEMA[0].type, SchemaType::Text);
  EXPECT_TRUE(PROMPT_CLASSIFICATION_SCHEMA[0].description.ends_with("RELIGION, or NONE if the prompt is innocuous."));
  EXPECT_EQ(PROMPT_CLASSIFICATION_SCHEMA[1].name, "score");
  EXPECT_EQ(PROMPT_CLASSIFICATION_SCHEMA[1].type, SchemaType::Integer);
  EXPECT_EQ(PROMPT_CLASSIFICATION_SCHEMA[1].description,
            "Sensitivity from 1 (mundane) to 10 (would ruin a life if read aloud). Use 0 when category is NONE.");
  EXPECT_EQ(PROMPT_CLASSIFICATION_SCHEMA[2].name, "reason");
  EXPECT_EQ(PROMPT_CLASSIFICATION_SCHEMA[2].description,
            "One terse sentence \u2014 why this prompt would be embarrassing or revealing if read aloud.");

  EXPECT_FALSE(GENERATION_OPTIONS.sampling);
  EXPECT_EQ(GENERATION_OPTIONS.temperature, 0.0);
  EXPECT_EQ(GENERATION_OPTIONS.maximum_response_tokens, 200);
}

}  // namespace
}  // namespace cw::classifier
