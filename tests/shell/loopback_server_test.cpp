// The loopback server: request checks (token, Host, Origin), the page, one
// command call and one server-sent event, over plain HTTP; the server under
// floods of half-sent requests and event streams, its deadlines and its
// connection caps; and the `serve` subcommand as a separate process.
#include "shell/loopback_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/scan_progress.h"
#include "base/task_pool.h"
#include "fixtures/program_runs.h"

extern char** environ;

using namespace cw;
using namespace cw::shell;

namespace {

namespace fs = std::filesystem;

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
  const std::string a = *random_token(), b = *random_token();
  EXPECT_TRUE(is_token(a)) << a;
  EXPECT_NE(a, b);
}

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override { start({}); }
  void start(ServerLimits limits) {
    signal(SIGPIPE, SIG_IGN);
    server = std::make_unique<LoopbackServer>(bus, ctx, token, limits);
    ASSERT_TRUE(server->bind(0));
    port = server->port();
    runner = std::thread([this] { server->run(); });
    client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_read_timeout(30, 0);
  }
  void TearDown() override {
    if (!runner.joinable()) return;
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
  std::atomic<bool> connected{false}, ended{false};
  std::thread reader([&] {
    httplib::Client sse("127.0.0.1", port);
    std::string received;
    sse.Get(with_token("/api/events").c_str(), [&](const char* data, size_t len) {
      received.append(data, len);
      if (received.find(": connected") != std::string::npos) connected = true;
      return true;
    });
    ended = true;
  });
  // The stream is open before the server stops, so it is the stop that ends it.
  for (int i = 0; i < 3000 && !connected; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(connected);
  server->stop();
  reader.join();
  EXPECT_TRUE(ended);
}

// --- Under load -------------------------------------------------------------
// Raw connections play the clients that a browser never is: half-sent
// requests, bodies that never come, many streams at once. Every wait is for
// something the server does, bounded by one generous deadline per test so
// that a server that stops answering fails the test instead of hanging it.

using Deadline = std::chrono::steady_clock::time_point;
Deadline deadline_in(std::chrono::seconds s) { return std::chrono::steady_clock::now() + s; }

class RawClient {
 public:
  // Connects to 127.0.0.1:port, from the loopback address `from` when given.
  explicit RawClient(int port, const char* from = nullptr) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    if (from != nullptr) {
      inet_pton(AF_INET, from, &addr.sin_addr);
      if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close_fd();
        return;
      }
    }
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) close_fd();
  }
  ~RawClient() { close_fd(); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connected() const { return fd_ >= 0; }
  const std::string& received() const { return received_; }

  bool send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  // Reads until `marker` has arrived (after what was already read); false
  // when the connection ends or the deadline passes first.
  bool read_until(std::string_view marker, Deadline deadline) {
    const std::size_t from = searched_;
    for (;;) {
      const std::size_t at = received_.find(marker, from);
      if (at != std::string::npos) {
        searched_ = at + marker.size();
        return true;
      }
      if (read_some(deadline) <= 0) return false;
    }
  }

  // Waits for the server to close the connection; false at the deadline.
  bool wait_closed(Deadline deadline) {
    for (;;) {
      const int n = read_some(deadline);
      if (n == 0) return true;
      if (n < 0) return false;
    }
  }

  // Whether the server has left the connection open (looks without waiting).
  bool open_now() {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 0) == 0) return true;
    char c;
    return recv(fd_, &c, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
  }

 private:
  // > 0 bytes read, 0 when the server closed or reset the connection, -1 at
  // the deadline.
  int read_some(Deadline deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return -1;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return -1;
    char buf[4096];
    const ssize_t n = recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) return 0;
    received_.append(buf, static_cast<std::size_t>(n));
    return static_cast<int>(n);
  }
  void close_fd() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  int fd_ = -1;
  std::string received_;
  std::size_t searched_ = 0;
};

class ServerUnderLoad : public ServerTest {
 protected:
  void SetUp() override {}

  std::string head(const std::string& method, const std::string& target, const std::string& extra = "") const {
    return method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" + extra;
  }
  // A request that stops half-way through its headers (and has no token).
  std::string half_sent() const { return head("POST", "/api/call/is_running_from_dmg") + "Content-Le"; }
  std::string stream_request() const { return head("GET", with_token("/api/events")) + "\r\n"; }

  // Times one call; empty when it was not answered with `answer`.
  std::optional<double> timed_call(const std::string& command, const std::string& answer) {
    const auto begin = std::chrono::steady_clock::now();
    auto res = client->Post(with_token("/api/call/" + command).c_str(), "{}", "application/json");
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - begin;
    if (!res || res->status != 200 || (!answer.empty() && res->body != answer)) return std::nullopt;
    return took.count();
  }
};

constexpr const char* kNotFromDmg = R"({"ok":true,"value":false})";

// The flood that used to stop every answer: 100 connections that never finish
// their headers and 50 open event streams. Header deadlines are set far out
// so that the flood stays in place for the whole test and the server has to
// answer beside it rather than after clearing it.
TEST_F(ServerUnderLoad, AnswersCallsWhileHalfSentRequestsAndEventStreamsAreOpen) {
  ServerLimits limits;
  limits.header_timeout = std::chrono::minutes(10);
  start(limits);
  const Deadline guard = deadline_in(std::chrono::seconds(120));

  const auto idle = timed_call("is_running_from_dmg", kNotFromDmg);
  ASSERT_TRUE(idle);

  std::vector<std::unique_ptr<RawClient>> half_open, streams;
  for (int i = 0; i < 100; ++i) {
    half_open.push_back(std::make_unique<RawClient>(port));
    ASSERT_TRUE(half_open.back()->connected() && half_open.back()->send(half_sent())) << i;
  }
  // Connections are accepted in order: once the last stream is greeted,
  // every half-sent request before it is held by the server.
  for (int i = 0; i < 50; ++i) {
    streams.push_back(std::make_unique<RawClient>(port));
    ASSERT_TRUE(streams.back()->connected() && streams.back()->send(stream_request())) << i;
  }
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(streams[i]->read_until(": connected\n\n", guard)) << "stream " << i;

  std::vector<double> latencies;
  for (int i = 0; i < 5; ++i) {
    const auto took = timed_call("is_running_from_dmg", kNotFromDmg);
    ASSERT_TRUE(took) << "call " << i << " under the flood";
    latencies.push_back(*took);
  }
  const auto task = timed_call("estimate_ai_cache_size", "");
  ASSERT_TRUE(task) << "task command under the flood";
  std::printf("[ latency  ] idle call %.2f ms; under 100 half-sent requests + 50 event streams: calls %.2f ms "
              "(max of 5), task command %.2f ms\n",
              *idle, *std::max_element(latencies.begin(), latencies.end()), *task);

  // The flood is still there: nothing was closed to make room.
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(half_open[i]->open_now()) << "half-sent request " << i;
  // And every stream still delivers.
  emit_progress(bus, done(stage::SCORE));
  for (int i = 0; i < 50; ++i)
    EXPECT_TRUE(streams[i]->read_until("event: scan-progress\ndata: {\"stage\":\"score\",\"status\":\"done\"}\n\n",
                                       guard))
        << "stream " << i;
}

// A request head must be complete by the header deadline, however it is
// sent; waiting for a next request on a kept-alive connection counts too.
TEST_F(ServerUnderLoad, ClosesConnectionsWhoseHeadersMissTheDeadline) {
  ServerLimits limits;
  limits.header_timeout = std::chrono::milliseconds(300);
  start(limits);
  const Deadline guard = deadline_in(std::chrono::seconds(60));

  RawClient silent(port), partial(port), trickle(port), kept(port);
  ASSERT_TRUE(partial.send(half_sent()));
  ASSERT_TRUE(kept.send(head("POST", with_token("/api/call/is_running_from_dmg"), "Content-Length: 2\r\n\r\n{}")));
  ASSERT_TRUE(kept.read_until(kNotFromDmg, guard));

  // One byte at a time, each well within any per-read timeout.
  const std::string text = head("POST", "/api/call/is_running_from_dmg") + "X-Padding: " + std::string(4000, 'a');
  bool closed = false;
  for (std::size_t i = 0; i < text.size() && !closed && std::chrono::steady_clock::now() < guard; ++i) {
    if (!trickle.send(std::string_view(text).substr(i, 1))) break;
    closed = trickle.wait_closed(std::chrono::steady_clock::now() + std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(closed || trickle.wait_closed(guard)) << "trickled head";
  EXPECT_TRUE(silent.wait_closed(guard)) << "nothing sent";
  EXPECT_TRUE(partial.wait_closed(guard)) << "half-sent head";
  EXPECT_TRUE(kept.wait_closed(guard)) << "kept alive after an answer";
  // Closed for the time, not answered for what they sent.
  for (const RawClient* c : {&silent, &partial, &trickle}) EXPECT_EQ(c->received(), "");
  // The server itself goes on.
  EXPECT_TRUE(timed_call("is_running_from_dmg", kNotFromDmg));
}

TEST_F(ServerUnderLoad, ClosesConnectionsWhoseBodyMissesTheDeadline) {
  ServerLimits limits;
  limits.body_timeout = std::chrono::milliseconds(300);
  start(limits);
  const Deadline guard = deadline_in(std::chrono::seconds(60));
  RawClient slow(port);
  ASSERT_TRUE(slow.send(head("POST", with_token("/api/call/is_running_from_dmg"), "Content-Length: 100\r\n\r\n{}")));
  EXPECT_TRUE(slow.wait_closed(guard));
  EXPECT_EQ(slow.received(), "") << "no answer to a request that never arrived";
}

// Refusals come from the head alone: the body (announced, never sent) is not
// waited for.
TEST_F(ServerUnderLoad, RefusesFromTheHeadBeforeReadingTheBody) {
  start({});
  const Deadline guard = deadline_in(std::chrono::seconds(60));
  const std::string own_port = std::to_string(port);
  struct Case {
    const char* what;
    std::string head;
    const char* status_line;
  };
  const Case cases[] = {
      {"no token", head("POST", "/api/call/is_running_from_dmg"), "HTTP/1.1 403 "},
      {"wrong token", head("POST", "/api/call/is_running_from_dmg?token=" + std::string(64, '0')), "HTTP/1.1 403 "},
      {"foreign Origin", head("POST", with_token("/api/call/is_running_from_dmg"), "Origin: http://evil.example\r\n"),
       "HTTP/1.1 403 "},
      {"foreign Host", "POST " + with_token("/api/call/is_running_from_dmg") + " HTTP/1.1\r\nHost: evil.example:" +
                           own_port + "\r\n",
       "HTTP/1.1 403 "},
      {"body over 64 MiB", head("POST", with_token("/api/call/is_running_from_dmg")), "HTTP/1.1 413 "},
  };
  for (const auto& c : cases) {
    RawClient raw(port);
    const std::string length = std::string(c.status_line).find("413") != std::string::npos ? "67108865" : "1000000";
    ASSERT_TRUE(raw.send(c.head + "Content-Length: " + length + "\r\n\r\n")) << c.what;
    ASSERT_TRUE(raw.read_until("\r\n\r\n", guard)) << c.what;
    EXPECT_EQ(raw.received().rfind(c.status_line, 0), 0u) << c.what << ": " << raw.received();
    EXPECT_NE(raw.received().find("Connection: close"), std::string::npos) << c.what;
    EXPECT_TRUE(raw.wait_closed(guard)) << c.what;
  }
}

// At the cap a new connection closes the oldest idle one: its own address's
// first, then any address's at the cap on all connections.
TEST_F(ServerUnderLoad, ClosesTheOldestIdleConnectionAtTheCap) {
  ServerLimits limits;
  limits.header_timeout = std::chrono::minutes(10);
  limits.connections_per_client = 2;
  limits.connections_total = 3;
  start(limits);
  const Deadline guard = deadline_in(std::chrono::seconds(60));

  RawClient a1(port, "127.0.0.2"), a2(port, "127.0.0.2");
  ASSERT_TRUE(a1.connected() && a1.send(half_sent()));
  ASSERT_TRUE(a2.connected() && a2.send(half_sent()));
  RawClient a3(port, "127.0.0.2");  // over its address's cap: a1 goes
  ASSERT_TRUE(a3.connected() && a3.send(half_sent()));
  EXPECT_TRUE(a1.wait_closed(guard));

  RawClient b1(port, "127.0.0.3");
  ASSERT_TRUE(b1.connected() && b1.send(half_sent()));
  // A call from a third address makes four: a2, the oldest idle of all, goes.
  EXPECT_TRUE(timed_call("is_running_from_dmg", kNotFromDmg));
  EXPECT_TRUE(a2.wait_closed(guard));
  EXPECT_TRUE(a3.open_now());
  EXPECT_TRUE(b1.open_now());
}

// Event streams are never closed to make room: with every connection of a
// client streaming, its next connection is closed at once, and is taken again
// once a stream has ended.
TEST_F(ServerUnderLoad, KeepsEventStreamsAtTheCap) {
  ServerLimits limits;
  limits.connections_per_client = 3;
  start(limits);
  const Deadline guard = deadline_in(std::chrono::seconds(60));

  std::vector<std::unique_ptr<RawClient>> streams;
  for (int i = 0; i < 3; ++i) {
    streams.push_back(std::make_unique<RawClient>(port));
    ASSERT_TRUE(streams.back()->send(stream_request()));
    ASSERT_TRUE(streams.back()->read_until(": connected\n\n", guard)) << i;
  }
  RawClient extra(port);
  EXPECT_TRUE(extra.wait_closed(guard));
  for (const auto& s : streams) EXPECT_TRUE(s->open_now());

  streams.pop_back();  // the client ends one stream; the server notices
  bool answered = false;
  while (!answered && std::chrono::steady_clock::now() < guard) {
    answered = timed_call("is_running_from_dmg", kNotFromDmg).has_value();
    if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(answered);
}

// A `clearwarden serve --port 0` process, started as a user starts it
// (signals at their default), and what its one URL line says.
struct ServeProcess {
  pid_t pid = -1;
  int out = -1;  // its standard output, past the URL line
  std::string port, token;
};

// Starts the process with `envp` and reads its URL line
// (http://127.0.0.1:PORT/?token=TOKEN), failing the test when it has
// another form.
void start_serve(ServeProcess& p, char* const* envp) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const char* argv[] = {CW_CLI_PATH, "serve", "--port", "0", nullptr};
  const fixtures::SpawnDefaults defaults;
  const int started = posix_spawn(&p.pid, CW_CLI_PATH, &actions, defaults.get(), const_cast<char* const*>(argv), envp);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  p.out = out[0];
  ASSERT_EQ(started, 0);

  std::string line;
  char ch = 0;
  while (read(p.out, &ch, 1) == 1 && ch != '\n') line += ch;
  const std::string prefix = "http://127.0.0.1:";
  const auto marker = line.find("/?token=");
  ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
  ASSERT_NE(marker, std::string::npos) << line;
  p.port = line.substr(prefix.size(), marker - prefix.size());
  p.token = line.substr(marker + 8);
  ASSERT_TRUE(!p.port.empty() && p.port.find_first_not_of("0123456789") == std::string::npos) << line;
  ASSERT_TRUE(is_token(p.token)) << line;
}

// Interrupts the process, waits for it and returns its status.
int stop_serve(ServeProcess& p, int sig) {
  int status = -1;
  if (p.pid > 0) {
    kill(p.pid, sig);
    while (waitpid(p.pid, &status, 0) < 0 && errno == EINTR) {
    }
    p.pid = -1;
  }
  return status;
}

// `clearwarden serve` as a user runs it: one URL line, then serving until an
// interrupt, after which it ends by that signal (130 or 143 to a shell).
TEST(ServeCommand, PrintsOneUrlLineServesAndEndsByTheInterrupt) {
  for (const int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    ServeProcess serve;
    start_serve(serve, environ);
    if (HasFatalFailure()) {
      stop_serve(serve, SIGKILL);
      return;
    }

    httplib::Client client("127.0.0.1", std::stoi(serve.port));
    auto res = client.Post(("/api/call/is_running_from_dmg?token=" + serve.token).c_str(), "{}", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, R"({"ok":true,"value":false})");

    const int status = stop_serve(serve, sig);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
    std::string rest;
    char ch = 0;
    while (read(serve.out, &ch, 1) == 1) rest += ch;
    close(serve.out);
    EXPECT_EQ(rest, "") << "nothing but the URL is printed";
  }
}

// The signal bits a /proc/<pid>/status line ("SigBlk:\t0000000000010002")
// holds, or nothing when the file has no such line.
std::optional<std::uint64_t> signal_bits(const std::string& status, std::string_view field) {
  const std::string key = "\n" + std::string(field) + ":\t";
  const auto at = status.find(key);
  if (at == std::string::npos) return std::nullopt;
  return std::stoull(status.substr(at + key.size(), 16), nullptr, 16);
}

// The server blocks its stop signals for its waiting thread and ignores
// SIGPIPE; the browser it opens for a link must get neither.
TEST(ServeCommand, OpensLinksWithNothingBlockedAndSignalsAtTheirDefault) {
  const fs::path dir = fs::path(::testing::TempDir()) / ("cw-serve-opener-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The opener found first on PATH records its own signal state. Perl, not
  // the shell: the shell empties its signal mask when it starts.
  const fs::path status_file = dir / "opener-status";
  {
    std::ofstream script(dir / "xdg-open");
    script << "#!/usr/bin/perl\n"
           << "open(my $in, '<', '/proc/self/status') or exit 1; local $/; my $s = <$in>;\n"
           << "open(my $out, '>', '" << status_file.string() << ".part') or exit 1; print $out $s; close $out;\n"
           << "rename('" << status_file.string() << ".part', '" << status_file.string() << "');\n";
  }
  fs::permissions(dir / "xdg-open", fs::perms::owner_all);
  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::string_view(*e).rfind("PATH=", 0) != 0) env_strings.emplace_back(*e);
  const char* path = getenv("PATH");
  env_strings.push_back("PATH=" + dir.string() + ":" + (path ? path : "/usr/bin:/bin"));
  std::vector<char*> envp;
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);

  ServeProcess serve;
  start_serve(serve, envp.data());
  if (HasFatalFailure()) {
    stop_serve(serve, SIGKILL);
    return;
  }
  httplib::Client client("127.0.0.1", std::stoi(serve.port));
  auto res = client.Post(("/api/call/plugin%3Aopener%7Copen_url?token=" + serve.token).c_str(),
                         R"({"url":"https://example.org/"})", "application/json");
  std::string status;
  if (res && res->body == R"({"ok":true,"value":null})") {
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(status_file) && std::chrono::steady_clock::now() < guard)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(status_file);
    std::ostringstream text;
    text << in.rdbuf();
    status = text.str();
  }
  stop_serve(serve, SIGTERM);
  close(serve.out);
  fs::remove_all(dir);

  ASSERT_TRUE(res);
  ASSERT_EQ(res->body, R"({"ok":true,"value":null})");
  const auto blocked = signal_bits(status, "SigBlk");
  const auto ignored = signal_bits(status, "SigIgn");
  ASSERT_TRUE(blocked && ignored) << "the opener did not record its state: " << status;
  EXPECT_EQ(*blocked, 0u);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
    EXPECT_EQ(*ignored & (std::uint64_t{1} << (sig - 1)), 0u) << strsignal(sig) << " ignored";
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
