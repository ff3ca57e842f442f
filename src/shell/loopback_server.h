// The loopback server behind `clearwarden serve`: the interface document and
// the command and event bridge over HTTP, for a browser on this machine.
// It listens on 127.0.0.1 only, and refuses every request that lacks the
// per-run token or names another Host or Origin than its own.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/scan_progress.h"
#include "commands/commands.h"

namespace cw::shell {

// 32 random bytes from /dev/urandom as 64 hex digits; throws when the
// random source cannot be read.
std::string random_token();

// "127.0.0.1:PORT" or "localhost:PORT" (the name in any case).
bool host_allowed(std::string_view host, int port);
// "http://127.0.0.1:PORT" or "http://localhost:PORT".
bool origin_allowed(std::string_view origin, int port);
// Compares in time independent of where the texts differ.
bool token_matches(std::string_view given, std::string_view expected);

class LoopbackServer {
 public:
  // `events` is the bus that `ctx` emits on; both must outlive the server.
  LoopbackServer(EventBus& events, commands::CommandContext& ctx, std::string token);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Binds 127.0.0.1:port; 0 picks a free port. False when that fails.
  bool bind(int port);
  int port() const;
  // http://127.0.0.1:PORT/?token=TOKEN
  std::string url() const;
  // Serves until stop() (returns at once if stop() came first).
  void run();
  // From any thread; open event streams end, running calls are answered.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace cw::shell
