// The window's side of the page <-> back-end bridge: serves the embedded page
// under cw-app://, takes the page's calls from the "cw" message handler,
// answers them and forwards listened events on the main thread, and keeps the
// view on its own page. Messages from any other origin are dropped; the view
// never navigates away (web links go to the default browser).
#include <gio/gio.h>

#include <memory>
#include <string>

#include "shell/app.h"
#include "shell/bridge_protocol.h"

namespace cw::shell {

// State touched only on the main thread; pool threads hold a weak reference
// and reach it through the main loop.
struct BridgeCore {
  App* app = nullptr;
  WebKitWebView* view = nullptr;
  EventListens listens;
  std::uint64_t generation = 0;  // bumped for every page load
};

struct WebBridge {
  std::shared_ptr<BridgeCore> core;
  GBytes* page = nullptr;
  std::string csp;
  int subscription = 0;
  App* app = nullptr;
  bool scan_requested = false;  // a "run-scan" waiting for the page to listen
};

namespace {

constexpr std::string_view kRunScanEvent = "run-scan";

void evaluate(WebKitWebView* view, const std::string& script) {
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

// Runs `fn` on the main thread: at once when called there, else queued.
template <typename Fn>
void on_main_thread(Fn fn) {
  auto* heap = new Fn(std::move(fn));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<Fn*>(data))();
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer data) { delete static_cast<Fn*>(data); });
}

void deliver_reply(const std::weak_ptr<BridgeCore>& weak, std::uint64_t generation, std::uint64_t id,
                   commands::CommandResult result) {
  on_main_thread([weak, generation, id, result = std::move(result)] {
    auto core = weak.lock();
    // A reply for a page that has since been reloaded has nobody to go to.
    if (!core || core->view == nullptr || core->generation != generation) return;
    evaluate(core->view, resolve_script(id, result));
  });
}

void on_app_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* bridge = static_cast<WebBridge*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const std::string path = webkit_uri_scheme_request_get_path(request) ? webkit_uri_scheme_request_get_path(request) : "";
  if (uri == nullptr || !is_app_uri(uri) || (path != "/" && path != "/index.html" && !path.empty())) {
    GError* err = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not part of the application");
    webkit_uri_scheme_request_finish_error(request, err);
    g_error_free(err);
    return;
  }
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bridge->page);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bridge->page)));
  webkit_uri_scheme_response_set_content_type(response, "text/html; charset=utf-8");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Security-Policy", bridge->csp.c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* bridge = static_cast<WebBridge*>(data);
  auto core = bridge->core;
  if (core->view == nullptr) return;
  // Only the application's own page reaches the back end.
  const char* current = webkit_web_view_get_uri(core->view);
  if (current == nullptr || !is_app_uri(current)) return;

  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  char* text = jsc_value_to_string(value);
  std::optional<PageCall> call = parse_page_message(text ? text : "");
  g_free(text);
  if (!call) return;

  std::weak_ptr<BridgeCore> weak = core;
  const std::uint64_t generation = core->generation;
  const std::uint64_t id = call->id;
  auto reply = [weak, generation, id](commands::CommandResult r) { deliver_reply(weak, generation, id, std::move(r)); };
  if (!call->refusal.empty()) {
    reply(commands::CommandResult::failure(call->refusal));
    return;
  }
  if (!bridge->app->trace_path.empty()) {
    const bool listen = call->cmd == LISTEN_COMMAND && call->args.contains("event") && call->args["event"].is_string();
    shell_trace(*bridge->app, "call " + call->cmd + (listen ? " " + call->args["event"].get<std::string>() : ""));
  }
  handle_call(call->cmd, call->args, bridge->app->ctx, &core->listens, reply);
  // A scan asked for before the page listened goes out once it does.
  if (bridge->scan_requested && core->listens.wants(kRunScanEvent)) web_bridge_request_scan(bridge);
}

bool is_web_address(const char* uri) {
  return g_str_has_prefix(uri, "https://") || g_str_has_prefix(uri, "http://");
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  auto* bridge = static_cast<WebBridge*>(data);
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri != nullptr && is_app_uri(uri)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // The view stays on its page. A web link the user clicked opens in the
  // default browser, through the same checks as the page's own requests.
  if (uri != nullptr && webkit_navigation_action_is_user_gesture(action) && is_web_address(uri)) {
    Json args = {{"url", uri}};
    commands::dispatch(commands::OPEN_URL_COMMAND, args, bridge->app->ctx, [](commands::CommandResult) {});
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* bridge = static_cast<WebBridge*>(data);
  if (event == WEBKIT_LOAD_STARTED) {
    // A new document: its calls and subscriptions start afresh.
    ++bridge->core->generation;
    bridge->core->listens = {};
  } else if (event == WEBKIT_LOAD_FINISHED && !bridge->app->self_test_report.empty()) {
    self_test_run(*bridge->app);
  }
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult* hit, gpointer) {
  // Only text fields get a menu (cut, copy, paste); the page itself has none.
  return webkit_hit_test_result_context_is_editable(hit) ? FALSE : TRUE;
}

}  // namespace

WebBridge* web_bridge_new(App& app, WebKitWebContext* context, WebKitUserContentManager* content) {
  auto* bridge = new WebBridge;
  bridge->app = &app;
  bridge->core = std::make_shared<BridgeCore>();
  bridge->core->app = &app;
  bridge->page = g_bytes_new(app.config.page.data(), app.config.page.size());
  bridge->csp = app.config.csp;

  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                        std::string(APP_SCHEME).c_str());
  webkit_web_context_register_uri_scheme(context, std::string(APP_SCHEME).c_str(), on_app_request, bridge, nullptr);

  g_signal_connect(content, "script-message-received::cw", G_CALLBACK(on_script_message), bridge);
  webkit_user_content_manager_register_script_message_handler(content, "cw");

  // Events from any thread; delivered on the main thread while listened to.
  std::weak_ptr<BridgeCore> weak = bridge->core;
  bridge->subscription = app.bus.subscribe([weak](std::string_view name, const std::string& payload) {
    on_main_thread([weak, name = std::string(name), payload] {
      auto core = weak.lock();
      if (!core || core->view == nullptr || !core->listens.wants(name)) return;
      evaluate(core->view, event_script(name, payload));
    });
  });
  return bridge;
}

void web_bridge_attach(WebBridge* bridge, WebKitWebView* view) {
  bridge->core->view = view;
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), bridge);
  g_signal_connect(view, "create", G_CALLBACK(on_create), bridge);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), bridge);
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), bridge);
}

void web_bridge_request_scan(WebBridge* bridge) {
  if (bridge == nullptr) return;
  auto& core = *bridge->core;
  bridge->scan_requested = core.view == nullptr || !core.listens.wants(kRunScanEvent);
  if (bridge->scan_requested) return;
  evaluate(core.view, event_script(kRunScanEvent, "{}"));
  shell_trace(*bridge->app, "run-scan delivered");
}

void web_bridge_free(WebBridge* bridge) {
  if (bridge == nullptr) return;
  bridge->app->bus.unsubscribe(bridge->subscription);
  bridge->core->view = nullptr;
  g_bytes_unref(bridge->page);
  delete bridge;
}

}  // namespace cw::shell
