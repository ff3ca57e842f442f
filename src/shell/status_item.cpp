// The status item "cw-main": the application icon in colour, the title
// "Clearwarden 2026 — running" and the menu Show / Run new scan / Quit. Where
// the indicator cannot report a plain click, its secondary activation shows
// the window instead. With no indicator host (or no session bus) the item is
// simply not shown; it never blocks or ends the program.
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
