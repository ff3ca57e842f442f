// The loopback server behind `clearwarden serve`: the interface document and
// the command and event bridge over HTTP, for a browser on this machine.
// It listens on 127.0.0.1 only, and refuses every request that lacks the
// per-run token or names another Host or Origin than its own, before reading
// that request's body.
//
// Any process on the machine can connect, so no client can stop it: reading
// a request's headers and its body each has a deadline; connections are
// capped per client address and in all, a new one closing the oldest idle one
// (waiting for a request or being closed) when the cap is reached; and
// connections are read and written without holding a thread, so half-sent
// requests and open event streams never hold up a call. Commands run on a
// small pool of their own.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/scan_progress.h"
#include "commands/commands.h"

namespace cw::shell {

// 32 random bytes from /dev/urandom as 64 hex digits; fails when the random
// source cannot be read.
Result<std::string> random_token();

// "127.0.0.1:PORT" or "localhost:PORT" (the name in any case).
bool host_allowed(std::string_view host, int port);
// "http://127.0.0.1:PORT" or "http://localhost:PORT".
bool origin_allowed(std::string_view origin, int port);
// Compares in time independent of where the texts differ.
bool token_matches(std::string_view given, std::string_view expected);

struct ServerLimits {
  // From when a connection starts waiting for a request to its last header
  // line; past it the connection is closed.
  std::chrono::milliseconds header_timeout{5000};
  // For the whole body of a request that passed the checks.
  std::chrono::milliseconds body_timeout{15000};
  // For writing one answer or one batch of events to a client that reads.
  std::chrono::milliseconds write_timeout{30000};
  // Open connections from one address, and from all together. When every
  // connection that counts is busy (a call or an event stream), a new one is
  // closed at once.
  std::size_t connections_per_client = 256;
  std::size_t connections_total = 512;
  // Threads that run commands; event streams and reading never take one.
  std::size_t call_workers = 8;
};

class LoopbackServer {
 public:
  // `events` is the bus that `ctx` emits on; both must outlive the server.
  LoopbackServer(EventBus& events, commands::CommandContext& ctx, std::string token, ServerLimits limits = {});
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Binds 127.0.0.1:port; 0 picks a free port. False when that fails.
  bool bind(int port);
  int port() const;
  // http://127.0.0.1:PORT/?token=TOKEN
  std::string url() const;
  // Serves on the calling thread until stop() (returns at once if stop()
  // came first).
  void run();
  // From any thread; open event streams end, running calls are answered,
  // then run() returns.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace cw::shell
