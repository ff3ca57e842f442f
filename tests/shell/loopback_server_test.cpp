// The loopback server: request checks (token, Host, Origin), the page, one
// command call and one server-sent event, over plain HTTP; and the `serve`
// subcommand as a separate process.
#include "shell/loopback_server.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "base/scan_progress.h"
#include "base/task_pool.h"

extern char** environ;

using namespace cw;
using namespace cw::shell;

namespace {

// Commands read the home folder: give the whole test program an empty one.
class EmptyHome : public ::testing::Environment {
 public:
  void SetUp() override {
    char tmpl[] = "/tmp/cw-shell-test-home-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    setenv("HOME", tmpl, 1);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

 private:
  std::string dir_;
};
const auto* const kHome = ::testing::AddGlobalTestEnvironment(new EmptyHome);

TEST(RequestChecks, HostOriginAndToken) {
  EXPECT_TRUE(host_allowed("127.0.0.1:8123", 8123));
  EXPECT_TRUE(host_allowed("localhost:8123", 8123));
  EXPECT_TRUE(host_allowed("LocalHost:8123", 8123));
  for (const char* host : {"127.0.0.1", "127.0.0.1:8124", "evil.example:8123", "127.0.0.1.evil:8123",
                           "x127.0.0.1:8123", "[::1]:8123", ":8123", ""})
    EXPECT_FALSE(host_allowed(host, 8123)) << host;

  EXPECT_TRUE(origin_allowed("http://127.0.0.1:8123", 8123));
  EXPECT_TRUE(origin_allowed("http://localhost:8123", 8123));
  for (const char* origin : {"null", "https://127.0.0.1:8123", "http://127.0.0.1:8124", "http://evil.example",
                             "http://127.0.0.1:8123/", ""})
    EXPECT_FALSE(origin_allowed(origin, 8123)) << origin;

  EXPECT_TRUE(token_matches("abc123", "abc123"));
  for (const char* given : {"abc12", "abc1234", "abc124", ""}) EXPECT_FALSE(token_matches(given, "abc123")) << given;
}

bool is_token(const std::string& s) {
  return s.size() == 64 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(RandomToken, IsLongHexAndDiffersPerRun) {
  const std::string a = random_token(), b = random_token();
  EXPECT_TRUE(is_token(a)) << a;
  EXPECT_NE(a, b);
}

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);
    server = std::make_unique<LoopbackServer>(bus, ctx, token);
    ASSERT_TRUE(server->bind(0));
    port = server->port();
    runner = std::thread([this] { server->run(); });
    client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_read_timeout(30, 0);
  }
  void TearDown() override {
    server->stop();
    runner.join();
  }

  std::string with_token(const std::string& path) const { return path + "?token=" + token; }

  EventBus bus;
  TaskPool pool{2};
  commands::CommandContext ctx{bus, pool, {}};
  const std::string token = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
  std::unique_ptr<LoopbackServer> server;
  std::thread runner;
  std::unique_ptr<httplib::Client> client;
  int port = 0;
};

TEST_F(ServerTest, PrintsItsUrlAndServesThePageWithItsPolicy) {
  EXPECT_EQ(server->url(), "http://127.0.0.1:" + std::to_string(port) + "/?token=" + token);
  auto res = client->Get(with_token("/"));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_NE(res->body.find("<html"), std::string::npos);
  const std::string csp = res->get_header_value("Content-Security-Policy");
  EXPECT_NE(csp.find("default-src 'none'"), std::string::npos);
  EXPECT_NE(csp.find("connect-src 'self'"), std::string::npos);
  EXPECT_EQ(res->get_header_value("Referrer-Policy"), "no-referrer");
}

TEST_F(ServerTest, RefusesRequestsWithoutTheTokenOrFromElsewhere) {
  const std::string own = "http://127.0.0.1:" + std::to_string(port);
  struct Case {
    const char* what;
    std::string path;
    httplib::Headers headers;
    int status;
  };
  const Case cases[] = {
      {"no token", "/", {}, 403},
      {"wrong token", "/?token=" + std::string(64, '0'), {}, 403},
      {"token prefix", "/?token=" + token.substr(0, 10), {}, 403},
      {"foreign Host", with_token("/"), {{"Host", "evil.example"}}, 403},
      {"foreign Host with our port", with_token("/"), {{"Host", "evil.example:" + std::to_string(port)}}, 403},
      {"foreign Origin", with_token("/"), {{"Origin", "http://evil.example"}}, 403},
      {"opaque Origin", with_token("/"), {{"Origin", "null"}}, 403},
      {"events without token", "/api/events", {}, 403},
      {"own Origin", with_token("/"), {{"Origin", own}}, 200},
      {"localhost Host", with_token("/"), {{"Host", "localhost:" + std::to_string(port)}}, 200},
  };
  for (const auto& c : cases) {
    auto res = client->Get(c.path.c_str(), c.headers);
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, c.status) << c.what;
    if (c.status == 403) {
      EXPECT_EQ(res->body.find("<html"), std::string::npos) << c.what;
    }
  }
  // A call from a foreign page never reaches the command table.
  auto res = client->Post(with_token("/api/call/is_running_from_dmg").c_str(), {{"Origin", "http://evil.example"}},
                          "{}", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 403);
}

TEST_F(ServerTest, CallsCommands) {
  struct Case {
    std::string command;
    std::string body;
    int status;
    std::string answer;
  };
  const Case cases[] = {
      {"is_running_from_dmg", "{}", 200, R"({"ok":true,"value":false})"},
      {"is_running_from_dmg", "", 200, R"({"ok":true,"value":false})"},
      {"plugin%3Aevent%7Clisten", R"({"event":"scan-progress"})", 200, R"({"ok":true,"value":null})"},
      {"no_such_command", "{}", 200, R"({"ok":false,"error":"unknown command no_such_command"})"},
      {"privacy_score", "{}", 200,
       R"({"ok":false,"error":"invalid args `scan` for command `privacy_score`: command privacy_score missing required key scan"})"},
      {"is_running_from_dmg", "{not json", 400, R"({"ok":false,"error":"the request body is not JSON"})"},
  };
  for (const auto& c : cases) {
    auto res = client->Post(with_token("/api/call/" + c.command).c_str(), c.body, "application/json");
    ASSERT_TRUE(res) << c.command;
    EXPECT_EQ(res->status, c.status) << c.command;
    EXPECT_EQ(res->body, c.answer) << c.command;
  }
  // A task command: answered when the pool has finished it.
  auto res = client->Post(with_token("/api/call/estimate_ai_cache_size").c_str(), "{}", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(Json::parse(res->body)["ok"], true);
}

TEST_F(ServerTest, StreamsEventsAsServerSentEvents) {
  std::atomic<bool> connected{false};
  std::string received;
  std::thread reader([&] {
    httplib::Client sse("127.0.0.1", port);
    sse.set_read_timeout(30, 0);
    sse.Get(with_token("/api/events").c_str(), [&](const char* data, size_t len) {
      received.append(data, len);
      if (received.find(": connected") != std::string::npos) connected = true;
      return received.find("\n\n", received.find("event: ")) == std::string::npos;
    });
  });
  for (int i = 0; i < 3000 && !connected; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(connected);
  emit_progress(bus, done(stage::SCORE));
  reader.join();
  EXPECT_NE(received.find("event: scan-progress\ndata: {\"stage\":\"score\",\"status\":\"done\"}\n\n"),
            std::string::npos)
      << received;
}

TEST_F(ServerTest, StopEndsOpenEventStreams) {
  std::atomic<bool> ended{false};
  std::thread reader([&] {
    httplib::Client sse("127.0.0.1", port);
    sse.Get(with_token("/api/events").c_str(), [&](const char*, size_t) { return true; });
    ended = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  server->stop();
  reader.join();
  EXPECT_TRUE(ended);
}

// `clearwarden serve` as a user runs it: one URL line, then serving until SIGTERM.
TEST(ServeCommand, PrintsOneUrlLineServesAndStopsOnSigterm) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const char* argv[] = {CW_CLI_PATH, "serve", "--port", "0", nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, CW_CLI_PATH, &actions, nullptr, const_cast<char* const*>(argv), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);

  std::string line;
  char ch = 0;
  while (read(out[0], &ch, 1) == 1 && ch != '\n') line += ch;
  // http://127.0.0.1:PORT/?token=TOKEN
  const std::string prefix = "http://127.0.0.1:";
  const auto marker = line.find("/?token=");
  ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
  ASSERT_NE(marker, std::string::npos) << line;
  const std::string port = line.substr(prefix.size(), marker - prefix.size());
  const std::string token = line.substr(marker + 8);
  ASSERT_TRUE(!port.empty() && port.find_first_not_of("0123456789") == std::string::npos) << line;
  ASSERT_TRUE(is_token(token)) << line;

  httplib::Client client("127.0.0.1", std::stoi(port));
  auto res = client.Post(("/api/call/is_running_from_dmg?token=" + token).c_str(), "{}", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->body, R"({"ok":true,"value":false})");

  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::string rest;
  while (read(out[0], &ch, 1) == 1) rest += ch;
  close(out[0]);
  EXPECT_EQ(rest, "") << "nothing but the URL is printed";
}

TEST(ServeCommand, RefusesBadArguments) {
  const std::vector<std::vector<const char*>> cases = {
      {"--port=80"}, {"--port", "70000"}, {"--port", "-1"}, {"--port"}, {"--verbose"}};
  for (auto args : cases) {
    std::vector<const char*> argv = {CW_CLI_PATH, "serve"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, CW_CLI_PATH, &actions, nullptr, const_cast<char* const*>(argv.data()), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << args[0];
  }
}

}  // namespace
