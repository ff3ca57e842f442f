// The page <-> back-end bridge, whatever carries it: the page's call messages,
// the scripts that answer calls and deliver events, the page's event
// subscriptions, and the calls the bridge answers itself. Values from the page
// or the back end only ever enter a script as JSON string literals.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "commands/commands.h"

namespace cw::shell {

// The application's own page is served under this scheme and origin.
inline constexpr std::string_view APP_SCHEME = "cw-app";
inline constexpr std::string_view APP_ORIGIN = "cw-app://app";
inline constexpr std::string_view APP_START_URI = "cw-app://app/index.html";

inline constexpr std::string_view LISTEN_COMMAND = "plugin:event|listen";
inline constexpr std::string_view UNLISTEN_COMMAND = "plugin:event|unlisten";

// Whether an address belongs to the application's own page.
bool is_app_uri(std::string_view uri);

// One call from the page: {"id": n, "cmd": "...", "args": {...}}.
struct PageCall {
  std::uint64_t id = 0;
  std::string cmd;
  Json args;
  std::string refusal;  // non-empty: answer the call with this error text
};

// Absent when the message carries no usable id (it cannot be answered).
std::optional<PageCall> parse_page_message(std::string_view text);

// A JavaScript string literal holding `text` (invalid UTF-8 replaced).
std::string js_string(std::string_view text);
// window.__cw.resolve(id, ok, payloadText)
std::string resolve_script(std::uint64_t id, const commands::CommandResult& result);
// window.__cw.event(name, payloadText)
std::string event_script(std::string_view name, std::string_view payload_json);

// Event names the page listens to, counted: each listen is undone by one
// unlisten. Used on one thread.
struct EventListens {
  std::map<std::string, int, std::less<>> counts;

  void listen(std::string_view name);
  void unlisten(std::string_view name);
  bool wants(std::string_view name) const;
};

// Answers one call: "plugin:event|listen"/"unlisten" here (with null; without
// effect when `listens` is null, for transports that deliver every event),
// anything else through the command table. Names that are not commands are
// refused with "unknown command <name>". `reply` is called exactly once.
void handle_call(std::string_view cmd, const Json& args, commands::CommandContext& ctx, EventListens* listens,
                 commands::Reply reply);

}  // namespace cw::shell
