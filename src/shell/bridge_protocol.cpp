// The transport-independent half of the page <-> back-end bridge.
#include "shell/bridge_protocol.h"

#include "commands/args.h"

namespace cw::shell {

namespace {

constexpr std::uint64_t kMaxSafeInteger = (std::uint64_t(1) << 53) - 1;

}  // namespace

bool is_app_uri(std::string_view uri) {
  if (uri.substr(0, APP_ORIGIN.size()) != APP_ORIGIN) return false;
  return uri.size() == APP_ORIGIN.size() || uri[APP_ORIGIN.size()] == '/';
}

std::optional<PageCall> parse_page_message(std::string_view text) {
  Json msg = Json::parse(text, nullptr, false);
  if (msg.is_discarded() || !msg.is_object()) return std::nullopt;
  auto id = msg.find("id");
  if (id == msg.end() || !id->is_number_integer()) return std::nullopt;
  PageCall call;
  if (id->is_number_unsigned()) {
    call.id = id->get<std::uint64_t>();
  } else {
    const auto v = id->get<std::int64_t>();
    if (v <= 0) return std::nullopt;
    call.id = static_cast<std::uint64_t>(v);
  }
  if (call.id == 0 || call.id > kMaxSafeInteger) return std::nullopt;

  auto cmd = msg.find("cmd");
  if (cmd == msg.end() || !cmd->is_string()) {
    call.refusal = "bridge message without a command name";
    return call;
  }
  call.cmd = cmd->get<std::string>();
  auto args = msg.find("args");
  call.args = (args == msg.end() || args->is_null()) ? Json::object() : *args;
  return call;
}

std::string js_string(std::string_view text) {
  std::string lit = dump_json(Json(std::string(text)));
  // JSON allows the line and paragraph separators raw; older script engines
  // do not, so they are written escaped.
  std::string out;
  out.reserve(lit.size());
  for (std::size_t i = 0; i < lit.size(); ++i) {
    if (lit.compare(i, 3, "\xE2\x80\xA8") == 0) {
      out += "\\u2028";
      i += 2;
    } else if (lit.compare(i, 3, "\xE2\x80\xA9") == 0) {
      out += "\\u2029";
      i += 2;
    } else {
      out += lit[i];
    }
  }
  return out;
}

std::string resolve_script(std::uint64_t id, const commands::CommandResult& result) {
  const std::string payload = result.ok ? dump_json(result.value) : dump_json(Json(result.error));
  return "window.__cw&&window.__cw.resolve(" + std::to_string(id) + "," + (result.ok ? "true" : "false") + "," +
         js_string(payload) + ");";
}

std::string event_script(std::string_view name, std::string_view payload_json) {
  return "window.__cw&&window.__cw.event(" + js_string(name) + "," + js_string(payload_json) + ");";
}

void EventListens::listen(std::string_view name) {
  auto it = counts.find(name);
  if (it == counts.end()) counts.emplace(std::string(name), 1);
  else ++it->second;
}

void EventListens::unlisten(std::string_view name) {
  auto it = counts.find(name);
  if (it == counts.end()) return;
  if (--it->second <= 0) counts.erase(it);
}

bool EventListens::wants(std::string_view name) const { return counts.find(name) != counts.end(); }

void handle_call(std::string_view cmd, const Json& args, commands::CommandContext& ctx, EventListens* listens,
                 commands::Reply reply) {
  if (cmd == LISTEN_COMMAND || cmd == UNLISTEN_COMMAND) {
    if (!args.is_object()) {
      reply(commands::CommandResult::failure("invalid args for command `" + std::string(cmd) +
                                             "`: invalid type: " + cw::describe_value(args) +
                                             ", expected a map"));
      return;
    }
    auto event = commands::required_value(args, cmd, "event");
    if (!event.ok) {
      reply(commands::CommandResult::failure(event.error));
      return;
    }
    const Json* name = event.value;
    if (!name->is_string()) {
      reply(commands::CommandResult::failure(commands::invalid_args(
          cmd, "event", "invalid type: " + cw::describe_value(*name) + ", expected a string")));
      return;
    }
    if (listens != nullptr) {
      if (cmd == LISTEN_COMMAND) listens->listen(name->get<std::string>());
      else listens->unlisten(name->get<std::string>());
    }
    reply(commands::CommandResult::success(nullptr));
    return;
  }
  if (!commands::dispatch(cmd, args, ctx, reply))
    reply(commands::CommandResult::failure("unknown command " + std::string(cmd)));
}

}  // namespace cw::shell
