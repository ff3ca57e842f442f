// The loopback HTTP server: routes, request checks and server-sent events.
// Never binds anything but 127.0.0.1 and never answers a request that failed
// the token, Host or Origin check.
#include "shell/loopback_server.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "base/json.h"
#include "shell/bridge_protocol.h"
#include "shell/page_assets.h"

namespace cw::shell {

namespace {

constexpr std::size_t kMaxQueuedEvents = 10000;
constexpr auto kKeepAliveEvery = std::chrono::seconds(15);

bool equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Events waiting for one open event stream.
struct EventQueue {
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<std::pair<std::string, std::string>> events;
  bool closed = false;

  void push(std::string_view name, const std::string& payload) {
    {
      std::lock_guard lock(mutex);
      if (events.size() >= kMaxQueuedEvents) events.pop_front();
      events.emplace_back(std::string(name), payload);
    }
    cv.notify_one();
  }
  void close() {
    {
      std::lock_guard lock(mutex);
      closed = true;
    }
    cv.notify_all();
  }
};

std::string sse_frame(const std::string& name, const std::string& payload) {
  // Payloads are JSON text, which never holds a raw line break.
  return "event: " + name + "\ndata: " + payload + "\n\n";
}

}  // namespace

std::string random_token() {
  std::ifstream in("/dev/urandom", std::ios::binary);
  unsigned char bytes[32];
  if (!in.read(reinterpret_cast<char*>(bytes), sizeof bytes)) throw std::runtime_error("cannot read /dev/urandom");
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

bool host_allowed(std::string_view host, int port) {
  const std::string suffix = ":" + std::to_string(port);
  if (host.size() <= suffix.size() || host.substr(host.size() - suffix.size()) != suffix) return false;
  const std::string_view name = host.substr(0, host.size() - suffix.size());
  return name == "127.0.0.1" || equal_nocase(name, "localhost");
}

bool origin_allowed(std::string_view origin, int port) {
  constexpr std::string_view scheme = "http://";
  if (origin.substr(0, scheme.size()) != scheme) return false;
  return host_allowed(origin.substr(scheme.size()), port);
}

bool token_matches(std::string_view given, std::string_view expected) {
  unsigned char diff = given.size() == expected.size() ? 0 : 1;
  for (std::size_t i = 0; i < expected.size(); ++i)
    diff |= static_cast<unsigned char>(expected[i] ^ (i < given.size() ? given[i] : 0));
  return diff == 0;
}

struct LoopbackServer::Impl {
  EventBus& bus;
  commands::CommandContext& ctx;
  std::string token;
  int port = 0;
  httplib::Server server;
  std::atomic<bool> stopping{false};
  std::atomic<bool> running{false};
  std::mutex streams_mutex;
  std::set<std::shared_ptr<EventQueue>> streams;
  std::string page;
  std::string csp;

  Impl(EventBus& b, commands::CommandContext& c, std::string t) : bus(b), ctx(c), token(std::move(t)) {
    page = std::string(interface_page());
    csp = content_security_policy(page, ConnectRule::Self);
    server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    server.set_payload_max_length(64u << 20);
    server.set_keep_alive_timeout(2);
    server.set_default_headers({{"Cache-Control", "no-store"},
                                {"X-Content-Type-Options", "nosniff"},
                                {"Referrer-Policy", "no-referrer"},
                                {"Cross-Origin-Resource-Policy", "same-origin"}});
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      if (allowed(req)) return httplib::Server::HandlerResponse::Unhandled;
      res.status = 403;
      res.set_content("forbidden\n", "text/plain; charset=utf-8");
      return httplib::Server::HandlerResponse::Handled;
    });
    auto serve_page = [this](const httplib::Request&, httplib::Response& res) {
      res.set_header("Content-Security-Policy", csp);
      res.set_header("X-Frame-Options", "DENY");
      res.set_content(page, "text/html; charset=utf-8");
    };
    server.Get("/", serve_page);
    server.Get("/index.html", serve_page);
    server.Post(R"(/api/call/(.+))", [this](const httplib::Request& req, httplib::Response& res) { call(req, res); });
    server.Get("/api/events", [this](const httplib::Request&, httplib::Response& res) { events(res); });
  }

  bool allowed(const httplib::Request& req) const {
    if (!req.has_header("Host") || !host_allowed(req.get_header_value("Host"), port)) return false;
    if (req.has_header("Origin") && !origin_allowed(req.get_header_value("Origin"), port)) return false;
    return req.has_param("token") && token_matches(req.get_param_value("token"), token);
  }

  void call(const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1].str();
    Json args = req.body.empty() ? Json::object() : Json::parse(req.body, nullptr, false);
    if (args.is_discarded()) {
      res.status = 400;
      res.set_content(dump_json(Json{{"ok", false}, {"error", "the request body is not JSON"}}), "application/json");
      return;
    }
    // Task commands answer from a pool thread; this handler waits for them.
    auto answer = std::make_shared<std::promise<commands::CommandResult>>();
    auto done = answer->get_future();
    handle_call(name, args, ctx, nullptr, [answer](commands::CommandResult r) { answer->set_value(std::move(r)); });
    const commands::CommandResult r = done.get();
    Json body = r.ok ? Json{{"ok", true}, {"value", r.value}} : Json{{"ok", false}, {"error", r.error}};
    res.set_content(dump_json(body), "application/json");
  }

  void events(httplib::Response& res) {
    auto queue = std::make_shared<EventQueue>();
    {
      std::lock_guard lock(streams_mutex);
      if (stopping) queue->closed = true;
      streams.insert(queue);
    }
    const int id = bus.subscribe(
        [queue](std::string_view name, const std::string& payload) { queue->push(name, payload); });
    res.set_header("X-Accel-Buffering", "no");
    res.set_chunked_content_provider(
        "text/event-stream",
        [queue, greeted = false](std::size_t, httplib::DataSink& sink) mutable {
          if (!greeted) {
            greeted = true;
            static constexpr std::string_view hello = ": connected\n\n";
            sink.write(hello.data(), hello.size());
            return true;
          }
          std::deque<std::pair<std::string, std::string>> batch;
          {
            std::unique_lock lock(queue->mutex);
            queue->cv.wait_for(lock, kKeepAliveEvery, [&] { return queue->closed || !queue->events.empty(); });
            if (queue->closed) {
              sink.done();
              return true;
            }
            batch.swap(queue->events);
          }
          std::string text;
          for (const auto& [name, payload] : batch) text += sse_frame(name, payload);
          if (text.empty()) text = ": keep-alive\n\n";
          sink.write(text.data(), text.size());  // a failed write ends the stream
          return true;
        },
        [this, queue, id](bool) {
          bus.unsubscribe(id);
          std::lock_guard lock(streams_mutex);
          streams.erase(queue);
        });
  }

  void stop() {
    {
      std::lock_guard lock(streams_mutex);
      stopping = true;
      for (const auto& q : streams) q->close();
    }
    // The server only takes a stop once it listens; wait for that when a run
    // has begun.
    for (int i = 0; i < 5000 && running && !server.is_running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server.stop();
  }
};

LoopbackServer::LoopbackServer(EventBus& events, commands::CommandContext& ctx, std::string token)
    : impl_(std::make_unique<Impl>(events, ctx, std::move(token))) {}

LoopbackServer::~LoopbackServer() { impl_->stop(); }

bool LoopbackServer::bind(int port) {
  if (port == 0) {
    impl_->port = impl_->server.bind_to_any_port("127.0.0.1");
    return impl_->port > 0;
  }
  if (!impl_->server.bind_to_port("127.0.0.1", port)) return false;
  impl_->port = port;
  return true;
}

int LoopbackServer::port() const { return impl_->port; }

std::string LoopbackServer::url() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + "/?token=" + impl_->token;
}

void LoopbackServer::run() {
  impl_->running = true;
  if (!impl_->stopping) impl_->server.listen_after_bind();
  impl_->running = false;
}

void LoopbackServer::stop() { impl_->stop(); }

}  // namespace cw::shell
