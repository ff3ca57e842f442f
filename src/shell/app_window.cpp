// The main window: 1180 x 880 (or as the user left it), at least 960 x 720,
// #f5f5f7. On the macOS layout the page fills all of it and the close,
// minimise and zoom buttons float over its top-left corner; on the Linux
// layout a GTK header bar carries the desktop's own window controls, the
// title, the Hide button and a menu with About and Quit. Closing hides the
// window where a tray keeps the program reachable, and quits where none does
// (saying so the first time).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "shell/app.h"

namespace cw::shell {

namespace {

constexpr const char* kWindowCss = R"css(
window.cw-main { background-color: #f5f5f7; }
.cw-window-controls button {
  min-width: 12px; min-height: 12px; padding: 0; margin: 0;
  border-radius: 50%; border: 1px solid rgba(0, 0, 0, 0.14);
  background-image: none; box-shadow: none; outline: none;
}
.cw-window-controls button.close { background-color: #ff5f57; }
.cw-window-controls button.minimise { background-color: #febc2e; }
.cw-window-controls button.zoom { background-color: #28c840; }
.cw-window-controls button:hover { opacity: 0.85; }
.cw-window-controls button:active { opacity: 0.7; }
)css";

void on_notice_response(GtkDialog* dialog, gint response, gpointer data) {
  auto& app = *static_cast<App*>(data);
  gtk_widget_destroy(GTK_WIDGET(dialog));
  app.state.no_tray_notice_given = true;
  save_window_state(app);
  if (response == GTK_RESPONSE_ACCEPT) request_quit(app);
}

// Said once: with no tray, closing the window ends the program.
void show_no_tray_notice(App& app) {
  GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(app.window), GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             GTK_MESSAGE_INFO, GTK_BUTTONS_NONE, "Closing the window quits Clearwarden");
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog),
      "This desktop has no tray to keep Clearwarden running in, so it quits when its window closes. "
      "Scan results are not kept.");
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Keep Open", GTK_RESPONSE_CANCEL, "_Quit", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  g_signal_connect(dialog, "response", G_CALLBACK(on_notice_response), &app);
  gtk_widget_show(dialog);
  shell_trace(app, "no-tray-notice");
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto& app = *static_cast<App*>(data);
  app.tray_present = tray_host_available();
  switch (close_action(app.tray_present, app.state.no_tray_notice_given)) {
    case CloseAction::Hide:
      on_close_request(main_window_port(app));
      break;
    case CloseAction::Quit:
      request_quit(app);
      break;
    case CloseAction::NoticeThenQuit:
      show_no_tray_notice(app);
      break;
  }
  return TRUE;
}

// Where the window's outer edge is, in the terms gtk_window_move takes back
// (gtk_window_get_position leaves out the client-side frame's border, so a
// window put back where it said would creep by that border every time).
void window_origin(GtkWidget* window, int* x, int* y) {
  GdkWindow* gdk = gtk_widget_get_window(window);
  if (gdk != nullptr) gdk_window_get_root_origin(gdk, x, y);
  else gtk_window_get_position(GTK_WINDOW(window), x, y);
}

// The size and position as the user leaves them (not while maximised).
gboolean on_configure(GtkWidget* widget, GdkEvent*, gpointer data) {
  auto& app = *static_cast<App*>(data);
  if (!gtk_widget_get_visible(widget) || gtk_window_is_maximized(GTK_WINDOW(widget))) return FALSE;
  int w = 0, h = 0, x = 0, y = 0;
  gtk_window_get_size(GTK_WINDOW(widget), &w, &h);
  window_origin(widget, &x, &y);
  app.state.width = w;
  app.state.height = h;
  app.state.x = x;
  app.state.y = y;
  return FALSE;
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto& app = *static_cast<App*>(data);
  if (event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED)
    app.state.maximised = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  return FALSE;
}

gboolean on_map(GtkWidget*, GdkEvent*, gpointer data) {
  shell_trace(*static_cast<App*>(data), "mapped");
  return FALSE;
}

// A saved position is used only where it still lies on a monitor.
bool on_some_monitor(int x, int y) {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return false;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkRectangle r;
    gdk_monitor_get_workarea(gdk_display_get_monitor(display, i), &r);
    if (x + 40 >= r.x && x + 40 < r.x + r.width && y + 20 >= r.y && y + 20 < r.y + r.height) return true;
  }
  return false;
}

void apply_saved_geometry(App& app) {
  GtkWindow* w = GTK_WINDOW(app.window);
  const WindowState& s = app.state;
  if (s.width && s.height) gtk_window_set_default_size(w, *s.width, *s.height);
  else gtk_window_set_default_size(w, MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT);
  if (s.x && s.y && on_some_monitor(*s.x, *s.y)) gtk_window_move(w, *s.x, *s.y);
  else gtk_window_set_position(w, GTK_WIN_POS_CENTER);
  if (s.maximised) gtk_window_maximize(w);
}

void on_hide_clicked(GtkButton*, gpointer data) { (void)hide_main_window(*static_cast<App*>(data)); }

// The Linux layout's title bar: the desktop's controls on the side it puts
// them (gtk-decoration-layout), the window's title, Hide (while a tray can
// keep the program) and the menu.
void add_header_bar(App& app) {
  GtkWidget* bar = gtk_header_bar_new();
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar), TRUE);
  gtk_header_bar_set_title(GTK_HEADER_BAR(bar), std::string(MAIN_WINDOW_TITLE).c_str());

  GMenu* menu = g_menu_new();
  GMenu* scan_section = g_menu_new();
  g_menu_append(scan_section, "Run New Scan", "app.run-scan");
  g_menu_append_section(menu, nullptr, G_MENU_MODEL(scan_section));
  g_object_unref(scan_section);
  GMenu* app_section = g_menu_new();
  g_menu_append(app_section, "About Clearwarden", "app.about");
  g_menu_append(app_section, "Quit", "app.quit");
  g_menu_append_section(menu, nullptr, G_MENU_MODEL(app_section));
  g_object_unref(app_section);
  GtkWidget* menu_button = gtk_menu_button_new();
  gtk_menu_button_set_menu_model(GTK_MENU_BUTTON(menu_button), G_MENU_MODEL(menu));
  g_object_unref(menu);
  gtk_button_set_image(GTK_BUTTON(menu_button), gtk_image_new_from_icon_name("open-menu-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_widget_set_tooltip_text(menu_button, "Menu");
  atk_object_set_name(gtk_widget_get_accessible(menu_button), "Menu");
  gtk_header_bar_pack_end(GTK_HEADER_BAR(bar), menu_button);

  app.hide_button = gtk_button_new_with_mnemonic("_Hide");
  gtk_widget_set_tooltip_text(app.hide_button, "Hide the window — Clearwarden keeps running in the tray (Ctrl+H)");
  g_signal_connect(app.hide_button, "clicked", G_CALLBACK(on_hide_clicked), &app);
  gtk_header_bar_pack_end(GTK_HEADER_BAR(bar), app.hide_button);
  gtk_widget_set_no_show_all(app.hide_button, TRUE);

  gtk_window_set_titlebar(GTK_WINDOW(app.window), bar);
  gtk_widget_show_all(bar);
}

std::string config_dir() { return std::string(g_get_user_config_dir()) + "/clearwarden"; }

gboolean on_view_button(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto& press = static_cast<App*>(data)->press;
  if (event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY) {
    press = {true, false, event->button, static_cast<int>(event->x_root), static_cast<int>(event->y_root), event->time};
  } else if (event->type == GDK_BUTTON_RELEASE && event->button == press.button) {
    press.released = true;
  }
  return FALSE;  // the page sees every click
}

void on_close_clicked(GtkButton*, gpointer data) { gtk_window_close(GTK_WINDOW(static_cast<App*>(data)->window)); }
void on_minimise_clicked(GtkButton*, gpointer data) { gtk_window_iconify(GTK_WINDOW(static_cast<App*>(data)->window)); }
void on_zoom_clicked(GtkButton*, gpointer data) {
  GtkWindow* w = GTK_WINDOW(static_cast<App*>(data)->window);
  if (gtk_window_is_maximized(w)) gtk_window_unmaximize(w);
  else gtk_window_maximize(w);
}

GtkWidget* control_button(const char* css_class, const char* tooltip, GCallback on_click, App& app) {
  GtkWidget* b = gtk_button_new();
  gtk_widget_set_can_focus(b, FALSE);
  gtk_widget_set_tooltip_text(b, tooltip);
  gtk_widget_set_size_request(b, 12, 12);
  gtk_style_context_add_class(gtk_widget_get_style_context(b), css_class);
  g_signal_connect(b, "clicked", on_click, &app);
  return b;
}

struct Shortcut {
  App* app;
  void (*run)(App&);
};

void on_shortcut(GSimpleAction*, GVariant*, gpointer data) {
  auto* shortcut = static_cast<Shortcut*>(data);
  shortcut->run(*shortcut->app);
}

void add_action(App& app, const char* name, const char* accel, void (*run)(App&)) {
  GSimpleAction* action = g_simple_action_new(name, nullptr);
  g_signal_connect_data(action, "activate", G_CALLBACK(on_shortcut), new Shortcut{&app, run},
                        [](gpointer data, GClosure*) { delete static_cast<Shortcut*>(data); }, GConnectFlags(0));
  g_action_map_add_action(G_ACTION_MAP(app.gtk_app), G_ACTION(action));
  g_object_unref(action);
  if (accel == nullptr) return;
  const std::string detailed = std::string("app.") + name;
  const char* accels[] = {accel, nullptr};
  gtk_application_set_accels_for_action(app.gtk_app, detailed.c_str(), accels);
}

}  // namespace

void create_main_window(App& app) {
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, app.native_frame ? "" : kWindowCss, -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);

  GtkWidget* window = gtk_application_window_new(app.gtk_app);
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window), FALSE);
  app.window = window;
  gtk_widget_set_name(window, std::string(MAIN_WINDOW_LABEL).c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(window), "cw-main");
  gtk_window_set_title(GTK_WINDOW(window), std::string(MAIN_WINDOW_TITLE).c_str());
  apply_saved_geometry(app);
  gtk_window_set_resizable(GTK_WINDOW(window), TRUE);
  if (app.native_frame) {
    add_header_bar(app);
  } else {
    // No visible title bar: the window draws its own frame and the page fills it.
    GtkWidget* no_titlebar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_no_show_all(no_titlebar, TRUE);
    gtk_window_set_titlebar(GTK_WINDOW(window), no_titlebar);
  }
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), &app);
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), &app);
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), &app);
  g_signal_connect(window, "map-event", G_CALLBACK(on_map), &app);

  GtkWidget* overlay = gtk_overlay_new();
  // The smallest inner size: the content cannot shrink below it.
  gtk_widget_set_size_request(overlay, MAIN_WINDOW_MIN_WIDTH, MAIN_WINDOW_MIN_HEIGHT);
  gtk_container_add(GTK_CONTAINER(window), overlay);
  gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(app.view));
  GdkRGBA soft{};
  gdk_rgba_parse(&soft, std::string(MAIN_WINDOW_BACKGROUND).c_str());
  webkit_web_view_set_background_color(app.view, &soft);
  g_signal_connect(app.view, "button-press-event", G_CALLBACK(on_view_button), &app);
  g_signal_connect(app.view, "button-release-event", G_CALLBACK(on_view_button), &app);

  // The window's own buttons, vertically centred in the page's 44 px band and
  // within its 88 px left margin (the macOS layout only).
  if (!app.native_frame) {
    GtkWidget* controls = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_style_context_add_class(gtk_widget_get_style_context(controls), "cw-window-controls");
    gtk_widget_set_halign(controls, GTK_ALIGN_START);
    gtk_widget_set_valign(controls, GTK_ALIGN_START);
    gtk_widget_set_margin_start(controls, 14);
    gtk_widget_set_margin_top(controls, 16);
    gtk_box_pack_start(GTK_BOX(controls), control_button("close", "Close", G_CALLBACK(on_close_clicked), app), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(controls), control_button("minimise", "Minimise", G_CALLBACK(on_minimise_clicked), app), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(controls), control_button("zoom", "Zoom", G_CALLBACK(on_zoom_clicked), app), FALSE, FALSE, 0);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), controls);
  }

  // Keyboard: quit, close (which hides where a tray is), hide, about.
  add_action(app, "quit", "<Primary>q", [](App& a) { request_quit(a); });
  add_action(app, "close-window", "<Primary>w", [](App& a) { gtk_window_close(GTK_WINDOW(a.window)); });
  add_action(app, "hide-window", "<Primary>h", [](App& a) { (void)hide_main_window(a); });
  add_action(app, "about", nullptr, [](App& a) { show_about(a); });
  add_action(app, "run-scan", nullptr, [](App& a) {
    on_menu_entry("scan", main_window_port(a), [&a](int) { request_quit(a); });
  });

  gtk_widget_show_all(window);
}

WindowPort main_window_port(App& app) {
  WindowPort port;
  port.exists = [&app] { return app.window != nullptr; };
  port.show = [&app]() -> Result<> {
    // Back where it was before it was hidden.
    if (app.has_saved_position && !gtk_widget_get_visible(app.window))
      gtk_window_move(GTK_WINDOW(app.window), app.saved_x, app.saved_y);
    gtk_widget_show(app.window);
    return {};
  };
  port.unminimise = [&app]() -> Result<> {
    gtk_window_deiconify(GTK_WINDOW(app.window));
    return {};
  };
  port.focus = [&app]() -> Result<> {
    gtk_window_present_with_time(GTK_WINDOW(app.window), gtk_get_current_event_time());
    return {};
  };
  port.minimise = [&app]() -> Result<> {
    gtk_window_iconify(GTK_WINDOW(app.window));
    return {};
  };
  port.run_scan = [&app] {
    shell_trace(app, "run-scan");
    web_bridge_request_scan(app.bridge.get());
  };
  port.hide = [&app]() -> Result<> {
    if (gtk_widget_get_visible(app.window)) {
      window_origin(app.window, &app.saved_x, &app.saved_y);
      app.has_saved_position = true;
    }
    gtk_widget_hide(app.window);
    return {};
  };
  return port;
}

Result<> start_window_drag(App& app) {
  if (app.window == nullptr) return failure("no window to move");
  if (!app.press.seen) return failure("no pointer press to move the window from");
  // The button is already up: there is no drag left to follow.
  if (app.press.released) return {};
  gtk_window_begin_move_drag(GTK_WINDOW(app.window), static_cast<gint>(app.press.button), app.press.x_root,
                             app.press.y_root, app.press.time);
  return {};
}

void request_quit(App& app) { g_application_quit(G_APPLICATION(app.gtk_app)); }

Result<> hide_main_window(App& app) {
  app.tray_present = tray_host_available();
  return hide_or_minimise(main_window_port(app), app.tray_present);
}

// The logo is the window's default icon (set at start from the program's own).
void show_about(App& app) {
  const char* authors[] = {"The Clearwarden developers", nullptr};
  gtk_show_about_dialog(GTK_WINDOW(app.window), "program-name", "Clearwarden", "version", CW_VERSION,
                        "comments", "Shows what this computer keeps about you. Nothing leaves the machine.",
                        "license-type", GTK_LICENSE_MIT_X11, "authors", authors, nullptr);
  shell_trace(app, "about");
}

void load_window_state(App& app) {
  gchar* text = nullptr;
  gsize size = 0;
  const std::string path = config_dir() + "/window.ini";
  if (g_file_get_contents(path.c_str(), &text, &size, nullptr)) {
    app.state = parse_window_state(std::string_view(text, size));
    g_free(text);
  }
}

// Written whole to a private file beside it, then renamed over the old one.
void save_window_state(App& app) {
  const std::string dir = config_dir();
  if (g_mkdir_with_parents(dir.c_str(), 0700) != 0) return;
  const std::string path = dir + "/window.ini", tmp = path + ".tmp";
  const std::string text = format_window_state(app.state);
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (::close(fd) == 0 && written) {
    std::rename(tmp.c_str(), path.c_str());
  } else {
    ::unlink(tmp.c_str());
  }
}

void shell_trace(const App& app, const std::string& line) {
  if (app.trace_path.empty()) return;
  const int fd = ::open(app.trace_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::string text = line + "\n";
  (void)!::write(fd, text.data(), text.size());
  ::close(fd);
}

}  // namespace cw::shell
