// The status item "cw-main": the application icon in colour, the title
// "Clearwarden 2026 — running" and the menu Show / Run new scan / Quit. Where
// the indicator cannot report a plain click, its secondary activation shows
// the window instead. With no indicator host (or no session bus) the item is
// simply not shown; it never blocks or ends the program, and the window's
// close then quits (app_window.cpp asks tray_host_available()).
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <libayatana-appindicator/app-indicator.h>

#include <string>

#include "shell/app.h"
#include "shell/icon_folder.h"

namespace cw::shell {

struct StatusItem {
  AppIndicator* indicator = nullptr;
  GtkWidget* menu = nullptr;
  std::string icon_dir;
  std::string icon_file;
};

namespace {

constexpr const char* kIconName = "clearwarden-status";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";

// The watcher answers whether a host (a panel's tray) has registered.
bool watcher_has_host(GDBusConnection* bus) {
  GError* err = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, kWatcherName, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", kWatcherName, "IsStatusNotifierHostRegistered"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, 1000, nullptr, &err);
  if (reply == nullptr) {
    g_clear_error(&err);
    return false;
  }
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  const bool has = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
  g_variant_unref(value);
  g_variant_unref(reply);
  return has;
}

// An X11 system tray (the indicator library's fallback shows the item there).
bool x11_tray_present() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return false;
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(x));
  return XGetSelectionOwner(x, XInternAtom(x, selection.c_str(), False)) != None;
}

void update_tray_presence(App& app) {
  app.tray_present = tray_host_available();
  if (app.hide_button != nullptr) gtk_widget_set_visible(app.hide_button, app.tray_present);
}

void on_menu_item(GtkMenuItem* item, gpointer data) {
  auto& app = *static_cast<App*>(data);
  const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "cw-id"));
  on_menu_entry(id ? id : "", main_window_port(app), [&app](int) { request_quit(app); });
}

// The icon is part of the program; the indicator host reads it from a
// private folder that lives as long as the item (shell/icon_folder.h).
bool write_icon(StatusItem& item, const std::string& png) {
  auto dir = make_icon_folder();
  if (!dir.ok) return false;
  item.icon_dir = dir.value.string();
  GError* err = nullptr;
  item.icon_file = item.icon_dir + "/" + kIconName + ".png";
  if (!g_file_set_contents(item.icon_file.c_str(), png.data(), static_cast<gssize>(png.size()), &err)) {
    g_clear_error(&err);
    return false;
  }
  return true;
}

}  // namespace

StatusItem* status_item_new(App& app) {
  auto* item = new StatusItem;
  if (!write_icon(*item, app.config.icon_png)) {
    g_printerr("clearwarden-app: the status item's icon could not be written; no status item\n");
    status_item_free(item);
    return nullptr;
  }

  item->menu = gtk_menu_new();
  g_object_ref_sink(item->menu);
  GtkWidget* show_entry = nullptr;
  for (const TrayMenuEntry& entry : TRAY_MENU) {
    GtkWidget* w = entry.id.empty() ? gtk_separator_menu_item_new()
                                    : gtk_menu_item_new_with_label(std::string(entry.text).c_str());
    if (!entry.id.empty()) {
      g_object_set_data_full(G_OBJECT(w), "cw-id", g_strndup(entry.id.data(), entry.id.size()), g_free);
      g_signal_connect(w, "activate", G_CALLBACK(on_menu_item), &app);
      if (entry.id == "show") show_entry = w;
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(item->menu), w);
  }
  gtk_widget_show_all(item->menu);

  item->indicator = app_indicator_new_with_path(std::string(TRAY_ID).c_str(), kIconName,
                                                APP_INDICATOR_CATEGORY_APPLICATION_STATUS, item->icon_dir.c_str());
  app_indicator_set_title(item->indicator, std::string(TRAY_TOOLTIP).c_str());
  app_indicator_set_menu(item->indicator, GTK_MENU(item->menu));
  if (show_entry != nullptr) app_indicator_set_secondary_activate_target(item->indicator, show_entry);
  app_indicator_set_status(item->indicator, APP_INDICATOR_STATUS_ACTIVE);
  return item;
}

bool tray_host_available() {
  if (x11_tray_present()) return true;
  GError* err = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &err);
  if (bus == nullptr) {
    g_clear_error(&err);
    return false;
  }
  const bool has = watcher_has_host(bus);
  g_object_unref(bus);
  return has;
}

static void on_watcher_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
  update_tray_presence(*static_cast<App*>(data));
}

static void on_watcher_vanished(GDBusConnection*, const gchar*, gpointer data) {
  update_tray_presence(*static_cast<App*>(data));
}

static void on_host_registered(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                               gpointer data) {
  update_tray_presence(*static_cast<App*>(data));
}

void watch_tray_host(App& app) {
  update_tray_presence(app);
  g_bus_watch_name(G_BUS_TYPE_SESSION, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE, on_watcher_appeared,
                   on_watcher_vanished, &app, nullptr);
  // A panel that starts after the watcher registers its host later.
  if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr))
    g_dbus_connection_signal_subscribe(bus, nullptr, kWatcherName, "StatusNotifierHostRegistered",
                                       "/StatusNotifierWatcher", nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                       on_host_registered, &app, nullptr);
}

void status_item_free(StatusItem* item) {
  if (item == nullptr) return;
  if (item->indicator != nullptr) {
    app_indicator_set_status(item->indicator, APP_INDICATOR_STATUS_PASSIVE);
    g_object_unref(item->indicator);
  }
  if (item->menu != nullptr) {
    gtk_widget_destroy(item->menu);
    g_object_unref(item->menu);
  }
  if (!item->icon_dir.empty()) remove_icon_folder(item->icon_dir);
  delete item;
}

}  // namespace cw::shell
