// The main window: 1180 x 880, at least 960 x 720, centred, #f5f5f7, with the
// page filling all of it and the close, minimise and zoom buttons floating
// over its top-left corner. Closing hides it; it never quits the program.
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

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto& app = *static_cast<App*>(data);
  return on_close_request(main_window_port(app)) ? TRUE : FALSE;
}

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
  const std::string detailed = std::string("app.") + name;
  const char* accels[] = {accel, nullptr};
  gtk_application_set_accels_for_action(app.gtk_app, detailed.c_str(), accels);
}

}  // namespace

void create_main_window(App& app) {
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, kWindowCss, -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);

  GtkWidget* window = gtk_application_window_new(app.gtk_app);
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window), FALSE);
  app.window = window;
  gtk_widget_set_name(window, std::string(MAIN_WINDOW_LABEL).c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(window), "cw-main");
  gtk_window_set_title(GTK_WINDOW(window), std::string(MAIN_WINDOW_TITLE).c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(GTK_WINDOW(window), TRUE);
  // No visible title bar: the window draws its own frame and the page fills it.
  GtkWidget* no_titlebar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_no_show_all(no_titlebar, TRUE);
  gtk_window_set_titlebar(GTK_WINDOW(window), no_titlebar);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), &app);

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
  // within its 88 px left margin.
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

  // Keyboard: quit, close (which hides) and hide.
  add_action(app, "quit", "<Primary>q", [](App& a) { request_quit(a); });
  add_action(app, "close-window", "<Primary>w", [](App& a) { gtk_window_close(GTK_WINDOW(a.window)); });
  add_action(app, "hide-window", "<Primary>h", [](App& a) { (void)tray_hide_window(main_window_port(a)); });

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
  port.hide = [&app]() -> Result<> {
    if (gtk_widget_get_visible(app.window)) {
      gtk_window_get_position(GTK_WINDOW(app.window), &app.saved_x, &app.saved_y);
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

}  // namespace cw::shell
