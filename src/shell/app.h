// The desktop program's one application object: the command context, the
// main window with its web view, the status item, and how it quits. Lives on
// the main thread; other threads reach it only through the main loop.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <string>

#include "base/scan_progress.h"
#include "base/task_pool.h"
#include "commands/commands.h"
#include "shell/window_logic.h"

namespace cw::shell {

struct WebBridge;
struct StatusItem;

// Built before the event loop starts (the window definition's content).
struct AppConfig {
  std::string page;       // the interface document
  std::string csp;        // its content-security policy in the window
  std::string icon_png;   // the application icon
};

// The last primary-button press on the page, for start_window_drag.
struct PagePress {
  bool seen = false;
  bool released = true;
  guint button = 0;
  int x_root = 0;
  int y_root = 0;
  guint32 time = 0;
};

struct App {
  AppConfig config;
  EventBus bus;
  TaskPool pool;
  commands::CommandContext ctx{bus, pool, {}};

  GtkApplication* gtk_app = nullptr;
  GtkWidget* window = nullptr;  // the window labelled "main"
  WebKitWebView* view = nullptr;
  PagePress press;
  bool has_saved_position = false;
  int saved_x = 0;
  int saved_y = 0;

  // The Linux layout's window: a GTK header bar with the desktop's own
  // controls (the macOS layout keeps the overlay title bar).
  bool native_frame = false;
  GtkWidget* hide_button = nullptr;  // in the header bar; shown while a tray is there
  bool tray_present = false;         // a status-item host is on the session bus
  bool scan_at_start = false;        // started with --scan
  WindowState state;                 // size, position, notices (window_state_path())
  std::string trace_path;            // CW_SHELL_TRACE: where tests read what happened

  std::unique_ptr<WebBridge, void (*)(WebBridge*)> bridge{nullptr, nullptr};
  std::unique_ptr<StatusItem, void (*)(StatusItem*)> status_item{nullptr, nullptr};
  std::string self_test_report;  // where the self-test writes, when asked
};

// app_window.cpp
void create_main_window(App& app);
WindowPort main_window_port(App& app);
Result<> start_window_drag(App& app);
void request_quit(App& app);  // main thread
void show_about(App& app);
// The page's Hide control and Ctrl+H (hide_or_minimise with the tray's presence).
Result<> hide_main_window(App& app);
void load_window_state(App& app);
void save_window_state(App& app);
// One line to CW_SHELL_TRACE, when set (the integration tests wait on it).
void shell_trace(const App& app, const std::string& line);

// web_bridge.cpp
WebBridge* web_bridge_new(App& app, WebKitWebContext* context, WebKitUserContentManager* content);
void web_bridge_attach(WebBridge* bridge, WebKitWebView* view);
void web_bridge_free(WebBridge* bridge);
// Asks the page for a new scan: delivered as the "run-scan" event once the
// page listens to it (kept until then).
void web_bridge_request_scan(WebBridge* bridge);

// status_item.cpp
StatusItem* status_item_new(App& app);
void status_item_free(StatusItem* item);
// Whether a status-item host can show the item: a StatusNotifier watcher with
// a host on the session bus, or an X11 system tray. Asks on every call.
bool tray_host_available();
// Keeps app.tray_present (and the header bar's Hide control) up to date as
// a StatusNotifier watcher comes and goes.
void watch_tray_host(App& app);

// self_test.cpp
void self_test_prepare(App& app, WebKitUserContentManager* content);
void self_test_run(App& app);

}  // namespace cw::shell
