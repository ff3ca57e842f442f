// clearwarden-app: the desktop program. The entry only assembles the
// application and runs its event loop: the URL opener, the status item, the
// hide-on-close window, the command handler and the built-in configuration
// (built on a startup thread with an 8 MiB stack). It quits through the
// status item's "Quit Clearwarden", Ctrl+Q, a close where no tray can keep it,
// or after a self-install. One instance runs per session: a second start
// hands over to it (brings the window back, or with --scan starts a scan)
// and ends at once. On SIGINT, SIGTERM or SIGHUP it removes its snapshots and
// icon folder, ends the classifier helper and ends by that signal.
#include <glib-unix.h>
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/platform.h"
#include "base/signal_cleanup.h"
#include "base/snapshot.h"
#include "base/text.h"
#include "classifier/classifier.h"
#include "installer/installer.h"
#include "shell/app.h"
#include "shell/bridge_protocol.h"
#include "shell/icon_folder.h"
#include "shell/page_assets.h"

namespace cw::shell {
namespace generated {
extern const unsigned char app_icon_png_data[];
extern const std::size_t app_icon_png_size;
}  // namespace generated
}  // namespace cw::shell

namespace {

using namespace cw::shell;
using cw::failure;
using cw::Result;

constexpr const char* kBundleId = "com.kestrelon.clearwarden";

// The built-in configuration, or why it cannot be built.
Result<AppConfig> make_config() {
  AppConfig config;
  config.page = std::string(interface_page());
  if (config.page.empty()) return failure("the interface page is missing from the program");
  config.csp = interface_page_policy(ConnectRule::None);
  config.icon_png.assign(reinterpret_cast<const char*>(generated::app_icon_png_data), generated::app_icon_png_size);
  if (config.icon_png.empty()) return failure("no default icon");
  return config;
}

void* build_config(void* data) {
  *static_cast<Result<AppConfig>*>(data) = make_config();
  return nullptr;
}

// Opens an http(s) address (already checked by the command table) in the
// default browser, without a shell in between.
Result<> open_in_browser(const std::string& url) {
  GError* err = nullptr;
  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &err)) return {};
  std::string message = err ? err->message : "the address could not be opened";
  g_clear_error(&err);
  return failure(std::move(message));
}

// Where the page learns how its window is framed: with the desktop's own
// title bar (the Linux layout) the page draws none of its own.
constexpr const char* kNativeFrameScript = "window.__cwShell = Object.freeze({ frame: 'native' });";

// The desktop's colour scheme (the settings portal's
// org.freedesktop.appearance color-scheme: 1 asks for dark) becomes GTK's
// dark preference, which the header bar and the page's
// prefers-color-scheme follow. Without a portal GTK's own settings (its
// theme, GTK_THEME) decide.
void apply_color_scheme(GVariant* value) {
  while (value != nullptr && g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
    GVariant* inner = g_variant_get_variant(value);
    g_variant_unref(value);
    value = inner;
  }
  if (value == nullptr) return;
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32))
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", g_variant_get_uint32(value) == 1,
                 nullptr);
  g_variant_unref(value);
}

void on_portal_setting(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
                       gpointer) {
  const gchar* ns = nullptr;
  const gchar* key = nullptr;
  GVariant* value = nullptr;
  g_variant_get(params, "(&s&sv)", &ns, &key, &value);
  if (g_strcmp0(ns, "org.freedesktop.appearance") == 0 && g_strcmp0(key, "color-scheme") == 0) {
    apply_color_scheme(value);
  } else if (value != nullptr) {
    g_variant_unref(value);
  }
}

void follow_desktop_color_scheme() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
      "Read", g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, 1000, nullptr, nullptr);
  if (reply != nullptr) {
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    apply_color_scheme(value);
    g_variant_unref(reply);
  }
  g_dbus_connection_signal_subscribe(bus, "org.freedesktop.portal.Desktop", "org.freedesktop.portal.Settings",
                                     "SettingChanged", "/org/freedesktop/portal/desktop", nullptr,
                                     G_DBUS_SIGNAL_FLAGS_NONE, on_portal_setting, nullptr, nullptr);
  // The connection stays referenced for as long as the subscription lives.
}

void on_startup(GApplication* gapp, gpointer data) {
  App& app = *static_cast<App*>(data);
  // Only the first instance runs; hidden windows keep it running.
  g_application_hold(gapp);
  load_window_state(app);
  follow_desktop_color_scheme();

  WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new_ephemeral();
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data_manager);
  g_object_unref(data_manager);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  self_test_prepare(app, content);
  if (app.native_frame) {
    WebKitUserScript* script = webkit_user_script_new(kNativeFrameScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }
  app.bridge = {web_bridge_new(app, context, content), web_bridge_free};

  app.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                          content, nullptr));
  g_object_unref(content);
  g_object_unref(context);
  WebKitSettings* settings = webkit_web_view_get_settings(app.view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  web_bridge_attach(app.bridge.get(), app.view);

  create_main_window(app);
  webkit_web_view_load_uri(app.view, std::string(APP_START_URI).c_str());
  if (app.scan_at_start) web_bridge_request_scan(app.bridge.get());

  // The status item comes once the loop runs.
  g_idle_add([](gpointer d) -> gboolean {
    App& a = *static_cast<App*>(d);
    a.status_item = {status_item_new(a), status_item_free};
    watch_tray_host(a);
    return G_SOURCE_REMOVE;
  }, &app);
}

void on_activate(GApplication*, gpointer data) {
  // Started again while running: bring the window back.
  App& app = *static_cast<App*>(data);
  shell_trace(app, "activated");
  show_main(main_window_port(app));
}

// `--scan`: a new scan, in the running instance when there is one (this
// process then ends at once), else in this one once its page is up.
gint on_local_options(GApplication* gapp, GVariantDict* options, gpointer data) {
  App& app = *static_cast<App*>(data);
  if (!g_variant_dict_contains(options, "scan")) return -1;
  GError* err = nullptr;
  if (!g_application_register(gapp, nullptr, &err)) {
    std::fprintf(stderr, "clearwarden-app: %s\n", err ? err->message : "cannot register the application");
    g_clear_error(&err);
    return 1;
  }
  if (g_application_get_is_remote(gapp)) {
    g_action_group_activate_action(G_ACTION_GROUP(gapp), "run-scan", nullptr);
    return 0;
  }
  app.scan_at_start = true;
  return -1;
}

// The loop's own signal sources (the signals stay unblocked, so programs the
// window starts inherit no blocked signal) hand the signal to the common
// clean-up. Scans on the pool need not finish: their copies are removed and
// no new copy can start.
gboolean on_stop_signal(gpointer data) {
  cw::end_by_signal(GPOINTER_TO_INT(data), [] {
    cw::classifier::end_shared_client();
    remove_live_icon_folders();
  });
}

}  // namespace

int main(int argc, char** argv) {
  // CLEARWARDEN_LAYOUT chooses where data is read; a wrong value stops here.
  if (auto env = cw::platform::check_layout_env(); !env.ok) {
    std::fprintf(stderr, "clearwarden-app: %s\n", cw::terminal_safe(env.error).c_str());
    return 2;
  }
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr,
                 "clearwarden-app: cannot open a display; `clearwarden serve` shows the interface in a browser\n");
    return 1;
  }
  // The window's class, as the launcher entry's StartupWMClass names it.
  gdk_set_program_class("Clearwarden");
  g_set_application_name("Clearwarden");

  // What killed earlier runs left behind goes first.
  cw::sweep_stale_snapshots();
  sweep_stale_icon_folders();

  App app;
  app.ctx.hooks.open_url = open_in_browser;
  app.ctx.hooks.tray_hide_window = [&app] { return hide_main_window(app); };
  app.ctx.hooks.start_window_drag = [&app] { return start_window_drag(app); };

  Result<AppConfig> built;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 8u << 20);
  pthread_t thread;
  if (pthread_create(&thread, &attr, build_config, &built) != 0) {
    std::fprintf(stderr, "clearwarden-app: failed to start the startup thread with an 8 MiB stack\n");
    std::abort();
  }
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
  if (!built.ok) {
    std::fprintf(stderr, "clearwarden-app: error while building the application: %s\n", built.error.c_str());
    return 101;
  }
  app.config = std::move(built.value);
  app.native_frame = cw::platform::active_layout().name == "linux";
  if (const char* trace = std::getenv("CW_SHELL_TRACE")) app.trace_path = trace;
  // The window's icon, also where no icon theme holds the installed one.
  if (GdkPixbufLoader* loader = gdk_pixbuf_loader_new()) {
    if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(app.config.icon_png.data()),
                                app.config.icon_png.size(), nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr))
      gtk_window_set_default_icon(gdk_pixbuf_loader_get_pixbuf(loader));
    g_object_unref(loader);
  }

  const bool self_test = std::getenv("CW_SELFTEST_REPORT") != nullptr;
  app.gtk_app = gtk_application_new(kBundleId, self_test ? G_APPLICATION_NON_UNIQUE : G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(app.gtk_app, "startup", G_CALLBACK(on_startup), &app);
  g_signal_connect(app.gtk_app, "activate", G_CALLBACK(on_activate), &app);
  g_signal_connect(app.gtk_app, "handle-local-options", G_CALLBACK(on_local_options), &app);
  g_application_add_main_option(G_APPLICATION(app.gtk_app), "scan", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE,
                                "Start a new scan (in the running window, when there is one)", nullptr);

  // After a self-install the program ends from the installer's thread.
  cw::installer::set_exit_handler([gtk_app = app.gtk_app] {
    g_main_context_invoke(nullptr, [](gpointer d) -> gboolean {
      g_application_quit(G_APPLICATION(d));
      return G_SOURCE_REMOVE;
    }, gtk_app);
  });

  std::vector<guint> stop_sources;
  for (const int sig : cw::stop_signals_taken())
    stop_sources.push_back(g_unix_signal_add(sig, on_stop_signal, GINT_TO_POINTER(sig)));

  const int status = g_application_run(G_APPLICATION(app.gtk_app), argc, argv);

  // The loop no longer runs: the signals' default action holds again.
  for (const guint id : stop_sources) g_source_remove(id);
  if (app.window != nullptr) save_window_state(app);
  cw::installer::set_exit_handler(nullptr);
  app.status_item.reset();
  if (app.window != nullptr) {
    gtk_widget_destroy(app.window);
    app.window = nullptr;
    app.view = nullptr;
  }
  app.bridge.reset();
  // Scans still running finish (they are time-boxed) so that none leaves a
  // temporary copy behind.
  app.pool.join();
  g_object_unref(app.gtk_app);
  return status;
}
