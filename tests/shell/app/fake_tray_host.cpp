// A stand-in for a desktop panel's tray on a test's session bus: it owns
// org.kde.StatusNotifierWatcher, says a host is registered, accepts the items
// that register, and runs the given command once the name is owned, ending
// with the command's exit status.
//   fake_tray_host COMMAND [ARGS...]
#include <gio/gio.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* kIntrospection = R"xml(
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)xml";

struct Host {
  GMainLoop* loop = nullptr;
  std::vector<std::string> items;
  char** argv = nullptr;
  int status = 1;
  GDBusNodeInfo* info = nullptr;
};

void on_call(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar* method,
             GVariant* params, GDBusMethodInvocation* invocation, gpointer data) {
  auto& host = *static_cast<Host*>(data);
  if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
    const gchar* item = nullptr;
    g_variant_get(params, "(&s)", &item);
    // An item names its object path or its own bus name.
    std::string id = item[0] == '/' ? std::string(sender) + item : item;
    host.items.push_back(id);
    g_dbus_connection_emit_signal(bus, nullptr, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                                  "StatusNotifierItemRegistered", g_variant_new("(s)", id.c_str()), nullptr);
  }
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* on_get(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError**,
                 gpointer data) {
  auto& host = *static_cast<Host*>(data);
  if (g_strcmp0(name, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
  if (g_strcmp0(name, "ProtocolVersion") == 0) return g_variant_new_int32(0);
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE("as"));
  for (const auto& i : host.items) g_variant_builder_add(&b, "s", i.c_str());
  return g_variant_builder_end(&b);
}

const GDBusInterfaceVTable kVTable = {on_call, on_get, nullptr, {}};

void on_child_exit(GPid pid, gint status, gpointer data) {
  auto& host = *static_cast<Host*>(data);
  host.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  g_spawn_close_pid(pid);
  g_main_loop_quit(host.loop);
}

void on_bus(GDBusConnection* bus, const gchar*, gpointer data) {
  auto& host = *static_cast<Host*>(data);
  g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", host.info->interfaces[0], &kVTable, &host,
                                    nullptr, nullptr);
}

void on_name(GDBusConnection*, const gchar*, gpointer data) {
  auto& host = *static_cast<Host*>(data);
  GPid pid = 0;
  GError* err = nullptr;
  if (!g_spawn_async(nullptr, host.argv, nullptr,
                     GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_CHILD_INHERITS_STDIN), nullptr,
                     nullptr, &pid, &err)) {
    std::fprintf(stderr, "fake_tray_host: %s\n", err->message);
    g_clear_error(&err);
    g_main_loop_quit(host.loop);
    return;
  }
  g_child_watch_add(pid, on_child_exit, &host);
}

void on_lost(GDBusConnection*, const gchar*, gpointer data) {
  std::fprintf(stderr, "fake_tray_host: the watcher's name could not be owned\n");
  g_main_loop_quit(static_cast<Host*>(data)->loop);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: fake_tray_host COMMAND [ARGS...]\n");
    return 2;
  }
  Host host;
  host.argv = argv + 1;
  host.loop = g_main_loop_new(nullptr, FALSE);
  host.info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  g_bus_own_name(G_BUS_TYPE_SESSION, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE, on_bus, on_name,
                 on_lost, &host, nullptr);
  g_main_loop_run(host.loop);
  return host.status;
}
