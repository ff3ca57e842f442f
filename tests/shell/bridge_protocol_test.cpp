// The transport-independent bridge: page messages, the scripts that answer
// the page, event subscriptions and the calls the bridge answers itself.
#include "shell/bridge_protocol.h"

#include <gtest/gtest.h>

#include <future>

#include "base/scan_progress.h"
#include "base/task_pool.h"

using namespace cw;
using namespace cw::shell;

namespace {

TEST(ParsePageMessage, TakesIdCommandAndArguments) {
  auto call = parse_page_message(R"({"id": 7, "cmd": "classify_history", "args": {"topN": 8}})");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->id, 7u);
  EXPECT_EQ(call->cmd, "classify_history");
  EXPECT_EQ(call->args, Json({{"topN", 8}}));
  EXPECT_TRUE(call->refusal.empty());

  for (const char* absent_args : {R"({"id": 1, "cmd": "x"})", R"({"id": 1, "cmd": "x", "args": null})"}) {
    auto c = parse_page_message(absent_args);
    ASSERT_TRUE(c) << absent_args;
    EXPECT_EQ(c->args, Json::object()) << absent_args;
  }
}

TEST(ParsePageMessage, DropsWhatCannotBeAnsweredAndRefusesWhatLacksACommand) {
  for (const char* unanswerable :
       {"", "not json", "[1,2]", R"({"cmd": "x"})", R"({"id": 0, "cmd": "x"})", R"({"id": -3, "cmd": "x"})",
        R"({"id": 1.5, "cmd": "x"})", R"({"id": "1", "cmd": "x"})", R"({"id": 9007199254740992, "cmd": "x"})"})
    EXPECT_FALSE(parse_page_message(unanswerable)) << unanswerable;

  auto c = parse_page_message(R"({"id": 9007199254740991, "cmd": 5})");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->id, 9007199254740991u);
  EXPECT_EQ(c->refusal, "bridge message without a command name");
}

TEST(Scripts, CarryValuesOnlyAsStringLiterals) {
  EXPECT_EQ(js_string("a\"b\\c</script>\n"), R"("a\"b\\c</script>\n")");
  EXPECT_EQ(js_string("x\xE2\x80\xA8y\xE2\x80\xA9z"), R"("x\u2028y\u2029z")");
  EXPECT_EQ(js_string("bad \xff byte"), "\"bad \xEF\xBF\xBD byte\"");

  EXPECT_EQ(resolve_script(3, commands::CommandResult::success(Json{{"a", 1}})),
            R"(window.__cw&&window.__cw.resolve(3,true,"{\"a\":1}");)");
  EXPECT_EQ(resolve_script(4, commands::CommandResult::success(nullptr)),
            R"(window.__cw&&window.__cw.resolve(4,true,"null");)");
  EXPECT_EQ(resolve_script(5, commands::CommandResult::failure("it's \"broken\"")),
            R"(window.__cw&&window.__cw.resolve(5,false,"\"it's \\\"broken\\\"\"");)");
  EXPECT_EQ(event_script("scan-progress", R"({"stage":"score"})"),
            R"(window.__cw&&window.__cw.event("scan-progress","{\"stage\":\"score\"}");)");
}

TEST(EventListens, CountsEachListenAgainstOneUnlisten) {
  EventListens l;
  EXPECT_FALSE(l.wants("scan-progress"));
  l.listen("scan-progress");
  l.listen("scan-progress");
  l.unlisten("scan-progress");
  EXPECT_TRUE(l.wants("scan-progress"));
  l.unlisten("scan-progress");
  l.unlisten("scan-progress");  // one too many: no effect
  EXPECT_FALSE(l.wants("scan-progress"));
  l.listen("scan-progress");
  EXPECT_TRUE(l.wants("scan-progress"));
}

class HandleCall : public ::testing::Test {
 protected:
  commands::CommandResult call(std::string_view cmd, const Json& args, EventListens* listens) {
    std::promise<commands::CommandResult> answer;
    int replies = 0;
    handle_call(cmd, args, ctx, listens, [&](commands::CommandResult r) {
      ++replies;
      answer.set_value(std::move(r));
    });
    auto result = answer.get_future().get();
    EXPECT_EQ(replies, 1);
    return result;
  }

  EventBus bus;
  TaskPool pool{2};
  commands::CommandContext ctx{bus, pool, {}};
};

TEST_F(HandleCall, ListenAndUnlistenAreAnsweredByTheBridge) {
  EventListens listens;
  auto r = call(LISTEN_COMMAND, {{"event", "scan-progress"}}, &listens);
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.value.is_null());
  EXPECT_TRUE(listens.wants("scan-progress"));
  EXPECT_TRUE(call(UNLISTEN_COMMAND, {{"event", "scan-progress"}}, &listens).ok);
  EXPECT_FALSE(listens.wants("scan-progress"));
  // Without a subscription table (every event is delivered) it still answers.
  EXPECT_TRUE(call(LISTEN_COMMAND, {{"event", "scan-progress"}}, nullptr).ok);

  EXPECT_EQ(call(LISTEN_COMMAND, Json::object(), &listens).error,
            "invalid args `event` for command `plugin:event|listen`: command plugin:event|listen missing required "
            "key event");
  EXPECT_EQ(call(LISTEN_COMMAND, {{"event", 3}}, &listens).error,
            "invalid args `event` for command `plugin:event|listen`: invalid type: integer `3`, expected a string");
}

TEST_F(HandleCall, CommandsGoToTheTableAndUnknownNamesAreRefused) {
  auto r = call("is_running_from_dmg", Json::object(), nullptr);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.value, Json(false));
  EXPECT_EQ(call("no_such_command", Json::object(), nullptr).error, "unknown command no_such_command");
  // A task command answers from a pool thread.
  auto task = call("estimate_ai_cache_size", Json::object(), nullptr);
  EXPECT_TRUE(task.ok);
  EXPECT_TRUE(task.value.is_number_unsigned());
}

TEST_F(HandleCall, OpenUrlHandsOnlyWebAddressesToTheHost) {
  std::vector<std::string> opened;
  ctx.hooks.open_url = [&](const std::string& url) -> Result<> {
    opened.push_back(url);
    return {};
  };
  const std::string name(commands::OPEN_URL_COMMAND);
  EXPECT_TRUE(call(name, {{"url", "https://example.com/privacy"}}, nullptr).ok);
  EXPECT_FALSE(call(name, {{"url", "file:///etc/passwd"}}, nullptr).ok);
  EXPECT_FALSE(call(name, {{"url", "https://example.com"}, {"with", "firefox"}}, nullptr).ok);
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/privacy"});
}

TEST(IsAppUri, AcceptsOnlyTheApplicationsOrigin) {
  EXPECT_TRUE(is_app_uri("cw-app://app/index.html"));
  EXPECT_TRUE(is_app_uri("cw-app://app"));
  EXPECT_FALSE(is_app_uri("cw-app://application/index.html"));
  EXPECT_FALSE(is_app_uri("cw-app://app.evil/index.html"));
  EXPECT_FALSE(is_app_uri("https://app/index.html"));
  EXPECT_FALSE(is_app_uri(""));
}

}  // namespace
