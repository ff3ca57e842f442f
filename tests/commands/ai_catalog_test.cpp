// One AI-tool row is all a new tool with a known file format needs: a row
// added here shows in the inventory (with the page's storage facts), the
// cache estimate and the prompt scan, through the commands the interface calls.
#include <gtest/gtest.h>

#include <fstream>

#include "ai_tools/tools.h"
#include "commands/commands.h"
#include "support/ai_tool_env.h"

namespace cw::commands {
namespace {

using ai_tools::AiToolInfo;
namespace fs = std::filesystem;

// Points the CodexHistory reader at a path under the tool's folder; the test writes its single
// line there with session_id, ts and text fields.
constexpr ai_tools::PromptSource TEST_TOOL_PROMPTS[] = {{ai_tools::Reader::CodexHistory, "log/history.jsonl"}};
// The cache place is the same on macOS and Linux, so the 1234-byte file below is counted whichever
// layout is in use.
constexpr platform::Place TEST_TOOL_CACHES[] = {{.on_macos = ".quill/Cache", .on_linux = ".quill/Cache"}};

class AiCatalog : public testing::AiToolHome {
 protected:
  Json call(std::string_view name, const Json& args) {
    auto r = call_blocking(name, args, ctx_);
    EXPECT_TRUE(r.ok) << r.error;
    return r.value;
  }
  EventBus bus_;
  TaskPool pool_{2};
  CommandContext ctx_{bus_, pool_, {}};
};

TEST_F(AiCatalog, ARowAddedInATestReachesTheInventoryTheCacheEstimateAndThePromptScan) {
  const AiToolInfo row{.key = "quill", .label = "Quill", .icon = "🪶",
                       .folder = platform::Place{.on_macos = ".quill", .on_linux = ".quill"}, .prompts = TEST_TOOL_PROMPTS,
                       .counting = ai_tools::Counting::Matching, .conversations = "log/*.jsonl",
                       .caches = TEST_TOOL_CACHES, .keeps = "cloud-cache", .cloud_host = "quill.example",
                       .cloud_url = "https://quill.example/delete"};
  // The row is added only while this object lives; the assertions read the inventory's last entry,
  // so the added row is expected after the built-in tools.
  const ai_tools::ScopedToolRow added(row);
  const std::string prompt = "I was diagnosed with HIV last week and I do not know how to tell my partner about it";
  fs::create_directories(home_ / ".quill/log");
  // A single JSONL line; its ts value 1735689600 must come back unchanged as timestamp_unix.
  std::ofstream(home_ / ".quill/log/history.jsonl") << R"({"session_id":"q1","ts":1735689600,"text":")" << prompt
                                                     << "\"}\n";
  file(home_ / ".quill/Cache/data_0", 1234);

  const Json inventory = call("scan_ai_history", Json::object());
  const Json& tools = inventory["tools"];
  ASSERT_FALSE(tools.empty());
  const Json& last = tools.back();
  EXPECT_EQ(last["key"], "quill");
  EXPECT_EQ(last["label"], "Quill");
  EXPECT_EQ(last["installed"], true);
  EXPECT_EQ(last["conversation_count"], 1);
  EXPECT_EQ(last["keeps"], "cloud-cache");
  EXPECT_EQ(dump_json(last["cloud"]), R"({"host":"quill.example","url":"https://quill.example/delete"})");

  // The estimate must equal exactly the 1234 bytes of the one cache file written under the row's
  // cache place.
  EXPECT_EQ(call("estimate_ai_cache_size", Json::object()), 1234);

  // The flagged entry's source is the row's key with "_history" appended ("quill_history"), and
  // its label is the row's label.
  const Json prompts = call("classify_ai_prompts", Json{{"useFm", false}});
  ASSERT_EQ(prompts["flagged"].size(), 1u) << dump_json(prompts);
  EXPECT_EQ(prompts["flagged"][0]["prompt"], prompt);
  EXPECT_EQ(prompts["flagged"][0]["source"], "quill_history");
  EXPECT_EQ(prompts["flagged"][0]["source_label"], "Quill");
  EXPECT_EQ(prompts["flagged"][0]["timestamp_unix"], 1735689600);
}

}  // namespace
}  // namespace cw::commands
