// `clearwarden serve`: the loopback server with its own command context. It
// prints exactly one line on standard output, the URL with the run's token,
// and stops cleanly on SIGINT or SIGTERM, then ends by that signal (status
// 130 or 143 to the parent); after a self-install it ends with 0. Addresses
// handed to the default browser go to xdg-open as one argument, never
// through a shell.
#include "shell/serve_cmd.h"

#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cstring>
#include <iostream>
#include <thread>

#include "base/scan_progress.h"
#include "base/signal_cleanup.h"
#include "base/task_pool.h"
#include "classifier/classifier.h"
#include "commands/commands.h"
#include "installer/installer.h"
#include "shell/loopback_server.h"

extern char** environ;

namespace cw::shell {

namespace {

// The browser xdg-open starts must not inherit what this process did to
// signals for itself: its mask (the stop signals are blocked for the
// waiting thread) is emptied, and the signals it takes and the SIGPIPE it
// ignores go back to their default. A stop signal the user started us with
// ignored (nohup's SIGHUP) stays ignored.
Result<> open_with_xdg_open(const std::string& url) {
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  for (const int sig : stop_signals_taken()) sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int err = posix_spawnp(&pid, "xdg-open", &actions, &attr, const_cast<char* const*>(argv), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return failure("failed to open the address: " + std::string(std::strerror(err)));
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

bool parse_port(const std::string& text, int& port) {
  int v = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < 0 || v > 65535) return false;
  port = v;
  return true;
}

}  // namespace

int run_serve(const std::vector<std::string>& args) {
  int port = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--port" && i + 1 < args.size() && parse_port(args[i + 1], port)) {
      ++i;
      continue;
    }
    std::cerr << "usage: " << SERVE_USAGE << "\n";
    return 2;
  }

  // Interrupts are taken by one waiting thread; the rest never see them. A
  // browser that goes away mid-answer must not end the process.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  EventBus bus;
  TaskPool pool;
  commands::CommandContext ctx{bus, pool, {}};
  ctx.hooks.open_url = open_with_xdg_open;

  auto random = random_token();
  if (!random) {
    std::cerr << "clearwarden serve: " << random.error << "\n";
    return 1;
  }
  const std::string token = std::move(*random);
  LoopbackServer server(bus, ctx, token);
  if (!server.bind(port)) {
    std::cerr << "clearwarden serve: cannot listen on 127.0.0.1:" << port << "\n";
    return 1;
  }
  // After a self-install the server ends the same way as on an interrupt,
  // but as a normal end.
  std::atomic<bool> ending_itself{false};
  installer::set_exit_handler([&ending_itself] {
    ending_itself = true;
    kill(getpid(), SIGTERM);
  });

  int interrupted = 0;  // the signal that stopped the server, if one did
  std::thread waiter([&] {
    int sig = 0;
    sigwait(&stop_signals, &sig);
    if (!ending_itself) interrupted = sig;
    server.stop();
  });

  std::cout << server.url() << std::endl;
  server.run();

  // Wake the waiter if the server ended by itself.
  ending_itself = true;
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  installer::set_exit_handler(nullptr);
  pool.join();
  if (interrupted != 0) end_by_signal(interrupted, classifier::end_shared_client);
  return 0;
}

}  // namespace cw::shell
