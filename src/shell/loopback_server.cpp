// The loopback HTTP server: connections, request checks, routes and
// server-sent events. One I/O thread reads and writes every connection
// without blocking and keeps each one's deadline; commands run on the call
// pool and hand their answer back to the I/O thread. Never binds anything but
// 127.0.0.1 and answers a request that failed the token, Host or Origin check
// only with 403, without reading its body.
#include "shell/loopback_server.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <array>
#include <deque>
#include <fstream>
#include <functional>
#include <limits>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

#include "base/json.h"
#include "base/text.h"
#include "shell/bridge_protocol.h"
#include "shell/page_assets.h"
#include "url/url.h"

namespace cw::shell {

namespace {

namespace net = boost::asio;
namespace http = boost::beast::http;
using tcp = net::ip::tcp;
using boost::system::error_code;
using Clock = std::chrono::steady_clock;
using Request = http::request<http::string_body>;

constexpr std::size_t kMaxQueuedEvents = 10000;  // per event stream; the oldest go first
constexpr auto kKeepAliveEvery = std::chrono::seconds(15);
constexpr std::uint32_t kHeaderLimit = 64 * 1024;
constexpr std::uint64_t kBodyLimit = 64u << 20;
// After the last answer on a connection, what the client still sends is read
// and dropped for a while, so that closing does not reset the connection
// before the client has read that answer.
constexpr auto kLingerFor = std::chrono::seconds(2);
constexpr std::size_t kLingerBytes = 1u << 20;
// When accepting fails (no descriptors left), the next try waits this long.
constexpr auto kAcceptRetry = std::chrono::milliseconds(100);
constexpr std::string_view kCallPrefix = "/api/call/";

std::string sse_frame(std::string_view name, const std::string& payload) {
  // Payloads are JSON text, which never holds a raw line break.
  std::string frame = "event: ";
  frame.append(name).append("\ndata: ").append(payload).append("\n\n");
  return frame;
}

// Headers on every answer, refusals included.
void add_common_headers(http::fields& fields) {
  fields.set(http::field::cache_control, "no-store");
  fields.set("X-Content-Type-Options", "nosniff");
  fields.set("Referrer-Policy", "no-referrer");
  fields.set("Cross-Origin-Resource-Policy", "same-origin");
}

}  // namespace

Result<std::string> random_token() {
  std::ifstream in("/dev/urandom", std::ios::binary);
  unsigned char bytes[32];
  if (!in.read(reinterpret_cast<char*>(bytes), sizeof bytes)) return failure("cannot read /dev/urandom");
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

namespace {

class Connection;
using Registry = std::list<std::shared_ptr<Connection>>;

// Everything but the connections themselves. Used on the I/O thread, except
// for what says otherwise.
class Server {
 public:
  Server(EventBus& bus, commands::CommandContext& ctx, std::string token, ServerLimits limits);
  ~Server();

  bool bind(int port);
  int port() const { return port_; }
  const std::string& token() const { return token_; }
  void run();
  void stop();  // any thread

  const ServerLimits& limits() const { return limits_; }
  bool stopping() const { return stopping_; }
  bool allowed(const Request& req) const;
  const std::string& page() const { return page_; }
  const std::string& csp() const { return csp_; }
  // Runs a command on the call pool; `answer` is called on the I/O thread
  // with the status and the JSON body. run() does not return before that.
  void run_call(std::string name, std::string body, std::function<void(http::status, std::string)> answer);
  void forget(Connection& connection);

 private:
  // Lets bus listeners reach the server for as long as it exists.
  struct Relay {
    std::mutex mutex;
    Server* server = nullptr;
  };

  void accept();
  void admit(tcp::socket socket);
  bool make_room(const std::string& client);
  std::shared_ptr<Connection> oldest_idle(const std::string* client) const;
  void shut_down();
  void deliver(std::string frame);  // any thread

  EventBus& bus_;
  commands::CommandContext& ctx_;
  const std::string token_;
  const ServerLimits limits_;
  const std::string page_;
  const std::string csp_;
  int port_ = 0;

  // Declared before every socket and timer, so that it goes after them.
  net::io_context ioc_;
  tcp::acceptor acceptor_{ioc_};
  net::steady_timer accept_retry_{ioc_};
  net::thread_pool calls_;
  Registry open_;
  std::map<std::string, std::size_t, std::less<>> per_client_;
  bool stopping_ = false;
  std::shared_ptr<Relay> relay_ = std::make_shared<Relay>();
  int subscription_ = 0;
};

// One client connection, on the I/O thread. It waits for a request head
// under the header deadline, checks it, reads an allowed request's body
// under the body deadline, and then answers: the page, a call (the command
// runs on the call pool while the connection waits without a thread) or an
// event stream. Every handler holds it by shared_ptr and does nothing once
// it is closed.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  enum class Phase {
    Waiting,    // for a request head (idle)
    Body,       // reading an allowed request's body
    Busy,       // a command runs or an answer is written
    Streaming,  // an event stream
    Closing,    // the last answer is out; dropping what the client still sends (idle)
  };

  Connection(Server& server, tcp::socket socket, std::string client)
      : server_(server), socket_(std::move(socket)), deadline_(socket_.get_executor()),
        ticker_(socket_.get_executor()), client_(std::move(client)) {}

  Registry::iterator where;  // in the server's registry

  const std::string& client() const { return client_; }
  bool idle() const { return phase_ == Phase::Waiting || phase_ == Phase::Closing; }
  Clock::time_point idle_since() const { return idle_since_; }

  void start() {
    disarm();
    watch_deadline();
    read_request();
  }

  void close() {
    if (!open_) return;
    open_ = false;
    error_code ec;
    socket_.shutdown(tcp::socket::shutdown_both, ec);
    socket_.close(ec);
    deadline_.cancel();
    ticker_.cancel();
    server_.forget(*this);
  }

  // The server stops: waiting connections close, event streams end after
  // what is queued for them, answers in progress still go out.
  void stop() {
    switch (phase_) {
      case Phase::Waiting:
      case Phase::Body:
      case Phase::Closing:
        close();
        break;
      case Phase::Busy:
        break;
      case Phase::Streaming:
        ending_ = true;
        flush();
        break;
    }
  }

  void push_event(const std::string& frame) {
    if (phase_ != Phase::Streaming || ending_ || !open_) return;
    if (pending_.size() >= kMaxQueuedEvents) pending_.pop_front();
    pending_.push_back(frame);
    flush();
  }

 private:
  // One wait that outlives every deadline: it closes the connection once the
  // time set on deadline_ has passed, and waits again when that time moved.
  void watch_deadline() {
    deadline_.async_wait([self = shared_from_this()](error_code) {
      if (!self->open_) return;
      if (self->deadline_.expiry() <= Clock::now()) return self->close();
      self->watch_deadline();
    });
  }
  void arm(Clock::duration d) { deadline_.expires_after(d); }
  void disarm() { deadline_.expires_at(Clock::time_point::max()); }

  void read_request() {
    if (server_.stopping()) return close();
    phase_ = Phase::Waiting;
    idle_since_ = Clock::now();
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    // The body's limit is set once the request has passed the checks, so that
    // a refusal never depends on it. (No limit at all would be boost::none,
    // which this Beast compares as smaller than every length.)
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    arm(server_.limits().header_timeout);
    http::async_read_header(socket_, buffer_, *parser_,
                            [self = shared_from_this()](error_code ec, std::size_t) { self->on_header(ec); });
  }

  void on_header(error_code ec) {
    if (!open_) return;
    if (ec == http::error::header_limit) return refuse(http::status::request_header_fields_too_large);
    if (ec == http::error::end_of_stream || ec == http::error::partial_message) return close();
    if (ec) {
      if (&ec.category() == &http::make_error_code(http::error::bad_method).category())
        return refuse(http::status::bad_request);
      return close();
    }
    const Request& req = parser_->get();
    if (!server_.allowed(req)) return refuse(http::status::forbidden);
    if (parser_->is_done()) return dispatch();
    const auto length = parser_->content_length();
    if (length && *length > kBodyLimit) return refuse(http::status::payload_too_large);
    parser_->body_limit(kBodyLimit);
    phase_ = Phase::Body;
    arm(server_.limits().body_timeout);
    if (!equal_nocase(req[http::field::expect], "100-continue")) return read_body();
    static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
    net::async_write(socket_, net::buffer(kContinue), [self = shared_from_this()](error_code e, std::size_t) {
      if (!self->open_) return;
      if (e) return self->close();
      self->read_body();
    });
  }

  void read_body() {
    http::async_read(socket_, buffer_, *parser_, [self = shared_from_this()](error_code ec, std::size_t) {
      if (!self->open_) return;
      if (ec == http::error::body_limit) return self->refuse(http::status::payload_too_large);
      if (ec) return self->close();
      self->dispatch();
    });
  }

  void dispatch() {
    disarm();
    phase_ = Phase::Busy;
    Request& req = parser_->get();
    const std::string_view target = req.target();
    const std::string path = url::percent_decode(target.substr(0, target.find('?')));
    const http::verb method = req.method();
    if ((method == http::verb::get || method == http::verb::head) && (path == "/" || path == "/index.html")) {
      auto res = answer(http::status::ok, "text/html; charset=utf-8", server_.page());
      res.set("Content-Security-Policy", server_.csp());
      res.set("X-Frame-Options", "DENY");
      return send(std::move(res), req.keep_alive(), method == http::verb::head);
    }
    if (method == http::verb::post && path.size() > kCallPrefix.size() && path.starts_with(kCallPrefix))
      return call(path.substr(kCallPrefix.size()));
    if (method == http::verb::get && path == "/api/events") return open_stream();
    send(answer(http::status::not_found, "text/plain; charset=utf-8", "not found\n"), req.keep_alive());
  }

  http::response<http::string_body> answer(http::status status, std::string_view type, std::string body) {
    http::response<http::string_body> res{status, 11};
    add_common_headers(res);
    res.set(http::field::content_type, type);
    res.body() = std::move(body);
    return res;
  }

  // Answers a request that is not served; the connection then closes without
  // reading the rest of it.
  void refuse(http::status status) {
    phase_ = Phase::Busy;
    const char* text = status == http::status::forbidden ? "forbidden\n"
                       : status == http::status::payload_too_large ? "request body too large\n"
                       : status == http::status::request_header_fields_too_large ? "request headers too large\n"
                                                                                 : "bad request\n";
    send(answer(status, "text/plain; charset=utf-8", text), false);
  }

  void send(http::response<http::string_body> res, bool keep_alive, bool head_only = false) {
    phase_ = Phase::Busy;
    res.keep_alive(keep_alive && !server_.stopping());
    res.prepare_payload();
    if (head_only) res.body().clear();  // the length stays that of the page
    out_answer_ = std::move(res);
    arm(server_.limits().write_timeout);
    http::async_write(socket_, out_answer_, [self = shared_from_this()](error_code ec, std::size_t) {
      if (!self->open_) return;
      if (ec) return self->close();
      const bool keep_alive = self->out_answer_.keep_alive();
      self->out_answer_ = {};  // a kept connection does not hold on to the page
      if (keep_alive) return self->read_request();
      self->linger();
    });
  }

  void call(std::string name) {
    std::string body = std::move(parser_->get().body());
    const bool keep_alive = parser_->get().keep_alive();
    server_.run_call(std::move(name), std::move(body),
                     [self = shared_from_this(), keep_alive](http::status status, std::string json) {
                       if (!self->open_) return;
                       self->send(self->answer(status, "application/json", std::move(json)), keep_alive);
                     });
  }

  // The stream's head, ": connected", then batches of events as they come,
  // with a comment after every quiet while so that proxies and the browser
  // keep it open. A stream holds no thread; a stream whose reader stops
  // reading is closed by the write deadline.
  void open_stream() {
    phase_ = Phase::Streaming;
    chunked_ = parser_->get().version() >= 11;
    stream_head_ = http::response<http::empty_body>{http::status::ok, 11};
    add_common_headers(stream_head_);
    stream_head_.set(http::field::content_type, "text/event-stream");
    stream_head_.set("X-Accel-Buffering", "no");
    if (chunked_) stream_head_.chunked(true);
    else stream_head_.keep_alive(false);
    head_writer_.emplace(stream_head_);
    pending_.emplace_back(": connected\n\n");
    writing_ = true;
    arm(server_.limits().write_timeout);
    http::async_write_header(socket_, *head_writer_, [self = shared_from_this()](error_code ec, std::size_t) {
      self->on_stream_written(ec);
    });
    drop_input();  // notices the client going away
  }

  void flush() {
    if (writing_ || !open_) return;
    if (pending_.empty()) {
      if (ending_) end_stream();
      return;
    }
    out_events_.clear();
    for (const std::string& frame : pending_) out_events_ += frame;
    pending_.clear();
    writing_ = true;
    arm(server_.limits().write_timeout);
    auto done = [self = shared_from_this()](error_code ec, std::size_t) { self->on_stream_written(ec); };
    if (chunked_) net::async_write(socket_, http::make_chunk(net::buffer(out_events_)), std::move(done));
    else net::async_write(socket_, net::buffer(out_events_), std::move(done));
  }

  void on_stream_written(error_code ec) {
    if (!open_) return;
    if (ec) return close();
    writing_ = false;
    disarm();
    ticker_.expires_after(kKeepAliveEvery);
    ticker_.async_wait([self = shared_from_this()](error_code e) {
      if (e || !self->open_ || self->writing_ || self->ending_) return;
      self->pending_.emplace_back(": keep-alive\n\n");
      self->flush();
    });
    flush();
  }

  void end_stream() {
    if (!chunked_) return linger();
    writing_ = true;
    arm(server_.limits().write_timeout);
    net::async_write(socket_, http::make_chunk_last(), [self = shared_from_this()](error_code ec, std::size_t) {
      if (!self->open_) return;
      if (ec) return self->close();
      self->linger();
    });
  }

  // Sends nothing more and closes once the client has closed its side, or at
  // the linger deadline.
  void linger() {
    phase_ = Phase::Closing;
    idle_since_ = Clock::now();
    error_code ec;
    socket_.shutdown(tcp::socket::shutdown_send, ec);
    if (ec) return close();
    arm(kLingerFor);
    if (!dropping_) drop_input();
  }

  // Reads and drops what the client sends until it closes (an event stream
  // expects nothing; a closing connection wants nothing more).
  void drop_input() {
    dropping_ = true;
    socket_.async_read_some(net::buffer(scratch_), [self = shared_from_this()](error_code ec, std::size_t n) {
      if (!self->open_) return;
      self->dropped_ += n;
      if (ec || (self->phase_ == Phase::Closing && self->dropped_ > kLingerBytes)) return self->close();
      self->drop_input();
    });
  }

  Server& server_;
  tcp::socket socket_;
  net::steady_timer deadline_;
  net::steady_timer ticker_;  // keep-alive comments of an event stream
  const std::string client_;
  Phase phase_ = Phase::Waiting;
  Clock::time_point idle_since_ = Clock::now();
  bool open_ = true;

  boost::beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  http::response<http::string_body> out_answer_;

  http::response<http::empty_body> stream_head_;
  std::optional<http::response_serializer<http::empty_body>> head_writer_;
  bool chunked_ = true;
  std::deque<std::string> pending_;
  std::string out_events_;
  bool writing_ = false;
  bool ending_ = false;

  std::array<char, 4096> scratch_;
  bool dropping_ = false;
  std::size_t dropped_ = 0;
};

Server::Server(EventBus& bus, commands::CommandContext& ctx, std::string token, ServerLimits limits)
    : bus_(bus), ctx_(ctx), token_(std::move(token)), limits_(limits), page_(interface_page()),
      csp_(interface_page_policy(ConnectRule::Self)),
      calls_(std::max<std::size_t>(limits.call_workers, 1)) {
  relay_->server = this;
  subscription_ = bus_.subscribe([relay = relay_](std::string_view name, const std::string& payload) {
    std::lock_guard lock(relay->mutex);
    if (relay->server) relay->server->deliver(sse_frame(name, payload));
  });
}

Server::~Server() {
  {
    std::lock_guard lock(relay_->mutex);
    relay_->server = nullptr;
  }
  bus_.unsubscribe(subscription_);
  calls_.join();
  open_.clear();
}

bool Server::bind(int port) {
  error_code ec;
  const tcp::endpoint endpoint(net::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port));
  acceptor_.open(endpoint.protocol(), ec);
  if (!ec) acceptor_.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor_.bind(endpoint, ec);
  if (!ec) acceptor_.listen(net::socket_base::max_listen_connections, ec);
  if (ec) {
    acceptor_.close(ec);
    return false;
  }
  port_ = acceptor_.local_endpoint().port();
  return true;
}

void Server::run() {
  net::post(ioc_, [this] {
    if (!stopping_) accept();
  });
  ioc_.run();
}

void Server::stop() {
  net::post(ioc_, [this] { shut_down(); });
}

void Server::accept() {
  if (!acceptor_.is_open()) return;
  acceptor_.async_accept([this](error_code ec, tcp::socket socket) {
    if (stopping_ || !acceptor_.is_open()) return;
    if (!ec) {
      admit(std::move(socket));
      return accept();
    }
    accept_retry_.expires_after(kAcceptRetry);
    accept_retry_.async_wait([this](error_code e) {
      if (!e && !stopping_) accept();
    });
  });
}

void Server::admit(tcp::socket socket) {
  error_code ec;
  const tcp::endpoint peer = socket.remote_endpoint(ec);
  if (ec) return;
  std::string client = peer.address().to_string();
  if (!make_room(client)) return;  // every connection that counts is busy: this one closes
  socket.set_option(tcp::no_delay(true), ec);
  auto connection = std::make_shared<Connection>(*this, std::move(socket), client);
  connection->where = open_.insert(open_.end(), connection);
  ++per_client_[client];
  connection->start();
}

bool Server::make_room(const std::string& client) {
  const auto mine = per_client_.find(client);
  if (mine != per_client_.end() && mine->second >= limits_.connections_per_client) {
    const auto victim = oldest_idle(&client);
    if (!victim) return false;
    victim->close();
  }
  if (open_.size() >= limits_.connections_total) {
    const auto victim = oldest_idle(nullptr);
    if (!victim) return false;
    victim->close();
  }
  return true;
}

std::shared_ptr<Connection> Server::oldest_idle(const std::string* client) const {
  std::shared_ptr<Connection> oldest;
  for (const auto& c : open_)
    if (c->idle() && (!client || c->client() == *client) && (!oldest || c->idle_since() < oldest->idle_since()))
      oldest = c;
  return oldest;
}

void Server::forget(Connection& connection) {
  const auto count = per_client_.find(connection.client());
  if (count != per_client_.end() && --count->second == 0) per_client_.erase(count);
  open_.erase(connection.where);
}

void Server::shut_down() {
  if (stopping_) return;
  stopping_ = true;
  error_code ec;
  acceptor_.close(ec);
  accept_retry_.cancel();
  const std::vector<std::shared_ptr<Connection>> all(open_.begin(), open_.end());
  for (const auto& c : all) c->stop();
}

void Server::deliver(std::string frame) {
  net::post(ioc_, [this, frame = std::move(frame)] {
    const std::vector<std::shared_ptr<Connection>> all(open_.begin(), open_.end());
    for (const auto& c : all) c->push_event(frame);
  });
}

bool Server::allowed(const Request& req) const {
  const auto host = req.find(http::field::host);
  if (host == req.end() || !host_allowed(host->value(), port_)) return false;
  const auto origin = req.find(http::field::origin);
  if (origin != req.end() && !origin_allowed(origin->value(), port_)) return false;
  const std::string_view target = req.target();
  const std::size_t query = target.find('?');
  if (query == std::string_view::npos) return false;
  for (const auto& [name, value] : url::parse_urlencoded(target.substr(query + 1)))
    if (name == "token") return token_matches(value, token_);
  return false;
}

void Server::run_call(std::string name, std::string body, std::function<void(http::status, std::string)> answer) {
  // The answer goes back through an executor that counts as work, so the
  // I/O thread keeps running until it has been written.
  const auto back = net::require(ioc_.get_executor(), net::execution::outstanding_work.tracked);
  auto reply = [back, answer = std::move(answer)](http::status status, std::string json) {
    net::post(back, [answer, status, json = std::move(json)]() mutable { answer(status, std::move(json)); });
  };
  net::post(calls_, [this, name = std::move(name), body = std::move(body), reply = std::move(reply)] {
    const Json args = body.empty() ? Json::object() : Json::parse(body, nullptr, false);
    if (args.is_discarded())
      return reply(http::status::bad_request,
                   dump_json(Json{{"ok", false}, {"error", "the request body is not JSON"}}));
    // Task commands answer from the task pool; nothing here waits for them.
    handle_call(name, args, ctx_, nullptr, [reply](commands::CommandResult r) {
      const Json answer = r.ok ? Json{{"ok", true}, {"value", r.value}} : Json{{"ok", false}, {"error", r.error}};
      reply(http::status::ok, dump_json(answer));
    });
  });
}

}  // namespace

struct LoopbackServer::Impl {
  Impl(EventBus& events, commands::CommandContext& ctx, std::string token, ServerLimits limits)
      : server(events, ctx, std::move(token), limits) {}
  Server server;
};

LoopbackServer::LoopbackServer(EventBus& events, commands::CommandContext& ctx, std::string token,
                               ServerLimits limits)
    : impl_(std::make_unique<Impl>(events, ctx, std::move(token), limits)) {}

LoopbackServer::~LoopbackServer() { impl_->server.stop(); }

bool LoopbackServer::bind(int port) { return impl_->server.bind(port); }

int LoopbackServer::port() const { return impl_->server.port(); }

std::string LoopbackServer::url() const {
  return "http://127.0.0.1:" + std::to_string(impl_->server.port()) + "/?token=" + impl_->server.token();
}

void LoopbackServer::run() { impl_->server.run(); }

void LoopbackServer::stop() { impl_->server.stop(); }

}  // namespace cw::shell
