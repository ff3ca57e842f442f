// What a call to `clearwarden serve` costs while the server is flooded the way
// any local process can flood it: 100 connections that never finish their
// request head and 50 open event streams. The baseline is the same call on an
// idle server over one kept-alive connection; the flooded cases make the same
// call over a kept-alive connection and over a new connection each time.
// Prints calls per second (the inverse is the latency of one call, measured
// in wall time) and each case's cost ratio to the baseline.
#include <benchmark/benchmark.h>

#include "support/ratio_report.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/scan_progress.h"
#include "base/task_pool.h"
#include "commands/commands.h"
#include "shell/loopback_server.h"

namespace {

using namespace cw;

constexpr const char* kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// A server on a free loopback port, run on its own thread.
struct Served {
  explicit Served(shell::ServerLimits limits) : server(bus, ctx, kToken, limits) {
    if (!server.bind(0)) throw std::runtime_error("cannot bind 127.0.0.1");
    runner = std::thread([this] { server.run(); });
  }
  ~Served() {
    server.stop();
    runner.join();
  }
  EventBus bus;
  TaskPool pool{2};
  commands::CommandContext ctx{bus, pool, {}};
  shell::LoopbackServer server;
  std::thread runner;
};

// A plain blocking HTTP/1.1 client connection.
class Connection {
 public:
  explicit Connection(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    if (fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
      throw std::runtime_error("cannot connect");
  }
  ~Connection() { ::close(fd_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void send(const std::string& bytes) {
    if (::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size()))
      throw std::runtime_error("send failed");
  }
  // Reads until `marker` has arrived.
  void read_until(std::string_view marker) {
    while (in_.find(marker) == std::string::npos) read_some();
  }
  // Reads one answer with a Content-Length and returns its body.
  std::string read_answer() {
    read_until("\r\n\r\n");
    const std::size_t head_end = in_.find("\r\n\r\n") + 4;
    const std::size_t at = in_.find("Content-Length: ");
    std::size_t length = 0;
    if (at == std::string::npos || at > head_end) throw std::runtime_error("no length");
    std::from_chars(in_.data() + at + 16, in_.data() + head_end, length);
    while (in_.size() < head_end + length) read_some();
    std::string body = in_.substr(head_end, length);
    in_.erase(0, head_end + length);
    return body;
  }

 private:
  void read_some() {
    char buf[4096];
    const ssize_t n = recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) throw std::runtime_error("connection closed");
    in_.append(buf, static_cast<std::size_t>(n));
  }
  int fd_ = -1;
  std::string in_;
};

std::string head(int port, const std::string& method, const std::string& target) {
  return method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n";
}

std::string call_request(int port) {
  return head(port, "POST", std::string("/api/call/is_running_from_dmg?token=") + kToken) +
         "Content-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";
}

void call(Connection& c, const std::string& request) {
  c.send(request);
  if (c.read_answer() != R"({"ok":true,"value":false})") throw std::runtime_error("wrong answer");
}

// The flood, held open for as long as it exists.
struct Flood {
  Flood(int port, int half_sent, int streams) {
    for (int i = 0; i < half_sent; ++i) {
      held.push_back(std::make_unique<Connection>(port));
      held.back()->send(head(port, "POST", "/api/call/is_running_from_dmg") + "Content-Le");
    }
    for (int i = 0; i < streams; ++i) {
      held.push_back(std::make_unique<Connection>(port));
      held.back()->send(head(port, "GET", std::string("/api/events?token=") + kToken) + "\r\n");
    }
    for (int i = half_sent; i < half_sent + streams; ++i) held[i]->read_until(": connected\n\n");
  }
  std::vector<std::unique_ptr<Connection>> held;
};

shell::ServerLimits flood_limits() {
  shell::ServerLimits limits;
  limits.header_timeout = std::chrono::minutes(10);  // the flood stays for the whole run
  return limits;
}

// Calls over one kept-alive connection, or over a new connection each.
void measure_calls(benchmark::State& state, bool flooded, bool new_connections) {
  Served served(flood_limits());
  const int port = served.server.port();
  std::optional<Flood> flood;
  if (flooded) flood.emplace(port, 100, 50);
  const std::string request = call_request(port);
  std::optional<Connection> kept;
  if (!new_connections) kept.emplace(port);
  for (auto _ : state) {
    if (kept) {
      call(*kept, request);
    } else {
      Connection fresh(port);
      call(fresh, request);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// Baseline: a call on an idle server over a kept-alive connection.
void BM_CallIdle(benchmark::State& state) { measure_calls(state, false, false); }
void BM_CallUnderFlood(benchmark::State& state) { measure_calls(state, true, false); }
void BM_NewConnectionCallUnderFlood(benchmark::State& state) { measure_calls(state, true, true); }

BENCHMARK(BM_CallIdle)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CallUnderFlood)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_NewConnectionCallUnderFlood)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  benchmark::Initialize(&argc, argv);
  cw::bench::run_with_ratios("BM_CallIdle/real_time", "calls");
  return 0;
}
