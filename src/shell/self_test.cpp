// The desktop program's self-test, used by the integration test only: when
// CW_SELFTEST_REPORT names a file, the program drives its own page through
// the real bridge once it has loaded (a command, a task command, an event, a
// refused call, the page's policy), exercises the window's close and menu
// handlers, saves snapshots beside the report, writes the report as JSON and
// quits through the "quit" menu entry. Without that variable nothing here runs.
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unordered_map>

#include "base/json.h"
#include "shell/app.h"

namespace cw::shell {

namespace {

// Installed at document start: records policy violations, and puts a
// pass-through in front of the page's window.__cw so the self-test's own
// calls (ids from 1e9 up) and every event can be observed.
constexpr const char* kPrepareScript = R"js(
(() => {
  const t = window.__cwSelfTest = { violations: [], waiting: new Map(), events: [], nextId: 1e9 };
  document.addEventListener('securitypolicyviolation',
    (e) => t.violations.push(e.violatedDirective + ' ' + e.blockedURI));
  let inner = {};
  const front = new Proxy({}, {
    get(_, key) {
      if (key === 'resolve') return (id, ok, text) => {
        const w = t.waiting.get(id);
        if (w) { t.waiting.delete(id); w({ ok, value: JSON.parse(text) }); return; }
        if (typeof inner.resolve === 'function') inner.resolve(id, ok, text);
      };
      if (key === 'event') return (name, text) => {
        t.events.push({ name, payload: JSON.parse(text) });
        if (typeof inner.event === 'function') inner.event(name, text);
      };
      return inner[key];
    },
    set(_, key, value) { inner[key] = value; return true; },
  });
  Object.defineProperty(window, '__cw', {
    configurable: true,
    get: () => front,
    set: (v) => { if (v !== front) inner = v || {}; },
  });
  t.call = (cmd, args) => new Promise((resolve) => {
    const id = t.nextId++;
    t.waiting.set(id, resolve);
    window.webkit.messageHandlers.cw.postMessage(JSON.stringify({ id, cmd, args: args || {} }));
  });
})();
)js";

constexpr const char* kRunScript = R"js(
const t = window.__cwSelfTest;
const within = (p, ms, what) => Promise.race([p, new Promise((_, reject) =>
  setTimeout(() => reject(new Error(what + ' was not answered')), ms))]);
const out = { title: document.title, href: location.href,
              text: document.body ? document.body.innerText.slice(0, 300) : '',
              frame: document.documentElement.dataset.frame ?? null,
              page_title_bar: document.querySelector('.titlebar') !== null,
              dark: matchMedia('(prefers-color-scheme: dark)').matches,
              background: getComputedStyle(document.body).backgroundColor };
out.dmg = await within(t.call('is_running_from_dmg'), 60000, 'is_running_from_dmg');
out.unknown = await within(t.call('no_such_command'), 60000, 'no_such_command');
out.bad_args = await within(t.call('privacy_score', {}), 60000, 'privacy_score');
out.listen = await within(t.call('plugin:event|listen', { event: 'scan-progress' }), 60000, 'listen');
const before = t.events.length;
out.task = await within(t.call('estimate_ai_cache_size'), 120000, 'estimate_ai_cache_size');
out.scan = await within(t.call('scan_ai_history'), 120000, 'scan_ai_history');
out.events = t.events.slice(before).filter((e) => e.name === 'scan-progress').map((e) => e.payload);
out.connect = await fetch(location.href).then(() => 'allowed', () => 'refused');
out.violations = t.violations.slice();
out.drag = await within(t.call('start_window_drag'), 60000, 'start_window_drag');
out.hide = await within(t.call('tray_hide_window'), 60000, 'tray_hide_window');
return JSON.stringify(out);
)js";

struct SelfTest {
  App* app = nullptr;
  Json report = Json::object();
  bool started = false;
  // What the self-test is waiting for, named in the report if it never comes.
  const char* waiting_for = "the page to load";
  // The window as last drawn while waiting for the page to be painted.
  cairo_surface_t* window_shot = nullptr;
};

SelfTest g_test;

std::string sibling(const std::string& report, const char* name) {
  const auto slash = report.rfind('/');
  return (slash == std::string::npos ? std::string() : report.substr(0, slash + 1)) + name;
}

void finish() {
  App& app = *g_test.app;
  std::ofstream(app.self_test_report) << dump_json_pretty(g_test.report) << "\n";
  // Ends the program the way the status item's "Quit Clearwarden" does.
  on_menu_entry("quit", main_window_port(app), [&app](int) { request_quit(app); });
}

// Runs `step` once `ready()` holds, asking again every 50 ms. Nothing here
// waits a fixed time: a slow machine only makes the wait longer, and the
// overall guard set up in self_test_prepare ends a run whose condition never
// comes, naming it.
struct Wait {
  bool (*ready)();
  void (*step)();
};

void when(const char* what, bool (*ready)(), void (*step)()) {
  g_test.waiting_for = what;
  g_timeout_add(50, [](gpointer data) -> gboolean {
    auto* wait = static_cast<Wait*>(data);
    if (!wait->ready()) return G_SOURCE_CONTINUE;
    auto step = wait->step;
    delete wait;
    step();
    return G_SOURCE_REMOVE;
  }, new Wait{ready, step});
}

bool window_visible() { return gtk_widget_get_visible(g_test.app->window) != FALSE; }
bool window_hidden() { return !window_visible(); }

bool window_size_is(int want_w, int want_h) {
  int w = 0, h = 0;
  gtk_window_get_size(GTK_WINDOW(g_test.app->window), &w, &h);
  return w == want_w && h == want_h;
}

// The window counts as painted when at least this share of its pixels
// differs from the picture's most common colour. The window's border and
// floating buttons over a web view that has not painted yet come to about
// 0.02; the page's first screen (gradients, text, illustration) to about 0.5.
constexpr double PAINTED_SHARE = 0.10;

// The share of a picture's pixels that differ from its most common colour.
double share_off_background(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  if (w <= 0 || h <= 0 || data == nullptr) return 0;
  std::unordered_map<std::uint32_t, std::uint64_t> colours;
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x) ++colours[row[x]];
  }
  std::uint64_t most = 0;
  for (const auto& [colour, n] : colours) most = std::max(most, n);
  const auto total = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
  return static_cast<double>(total - most) / static_cast<double>(total);
}

// Draws the window as it is now into g_test.window_shot.
void draw_window() {
  App& app = *g_test.app;
  const int w = gtk_widget_get_allocated_width(app.window);
  const int h = gtk_widget_get_allocated_height(app.window);
  if (g_test.window_shot != nullptr) cairo_surface_destroy(g_test.window_shot);
  g_test.window_shot = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(g_test.window_shot);
  gtk_widget_draw(app.window, cr);
  cairo_destroy(cr);
}

// The window is back at its full size and the web view has painted the page
// into it (not just the window's own buttons over an empty view). Each check
// is noted in the report, so a run that never gets there shows how far it got.
bool window_painted_at_full_size() {
  App& app = *g_test.app;
  int w = 0, h = 0;
  gtk_window_get_size(GTK_WINDOW(app.window), &w, &h);
  Json& note = g_test.report["window_paint"];
  if (!note.is_object()) note = {{"checks", 0}};
  note["checks"] = note["checks"].get<int>() + 1;
  note["size"] = {w, h};
  note["allocated"] = {gtk_widget_get_allocated_width(app.window), gtk_widget_get_allocated_height(app.window)};
  if (w != 1180 || h != 880) return false;
  // The widget's allocation (decorations included) catches up after the size.
  if (gtk_widget_get_allocated_width(app.window) < w || gtk_widget_get_allocated_height(app.window) < h) return false;
  draw_window();
  const double share = share_off_background(g_test.window_shot);
  note["share_off_background"] = share;
  return share >= PAINTED_SHARE;
}

void step_snapshots() {
  App& app = *g_test.app;
  g_test.waiting_for = "the page's snapshot";
  // The window as drawn once painted, with its floating buttons.
  const std::string window_path = sibling(app.self_test_report, "window.png");
  if (cairo_surface_write_to_png(g_test.window_shot, window_path.c_str()) == CAIRO_STATUS_SUCCESS)
    g_test.report["window_png"] = window_path;
  cairo_surface_destroy(g_test.window_shot);
  g_test.window_shot = nullptr;
  // The page as the web view renders it.
  webkit_web_view_get_snapshot(
      app.view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer) {
        GError* err = nullptr;
        cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &err);
        if (surface != nullptr) {
          const std::string path = sibling(g_test.app->self_test_report, "page.png");
          if (cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS)
            g_test.report["page_png"] = path;
          cairo_surface_destroy(surface);
        } else {
          g_test.report["page_png_error"] = err ? err->message : "no snapshot";
          g_clear_error(&err);
        }
        finish();
      },
      nullptr);
}

void step_min_size() {
  int w = 0, h = 0;
  gtk_window_get_size(GTK_WINDOW(g_test.app->window), &w, &h);
  g_test.report["window"]["size_after_shrink"] = {w, h};
  gtk_window_resize(GTK_WINDOW(g_test.app->window), 1180, 880);
  when("the window to be painted at 1180x880", window_painted_at_full_size, step_snapshots);
}

void step_after_menu_show() {
  App& app = *g_test.app;

  g_test.report["window"]["visible_after_run_new_scan"] = gtk_widget_get_visible(app.window) != FALSE;
  gtk_window_resize(GTK_WINDOW(app.window), 100, 100);
  // Shrinking stops at the window's minimum size; wait until it has left 1180x880.
  when("the window to shrink", [] { return !window_size_is(1180, 880); }, step_min_size);
}

void step_after_close() {
  App& app = *g_test.app;
  g_test.report["window"]["visible_after_close"] = gtk_widget_get_visible(app.window) != FALSE;
  // "Run new scan" shows the window again.
  on_menu_entry("scan", main_window_port(app), [&app](int) { request_quit(app); });
  when("\"Run new scan\" to show the window", window_visible, step_after_menu_show);
}

void on_page_report(GObject* source, GAsyncResult* result, gpointer) {
  App& app = *g_test.app;
  GError* err = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &err);
  if (value == nullptr) {
    g_test.report["page_error"] = err ? err->message : "no result";
    g_clear_error(&err);
  } else {
    char* text = jsc_value_to_string(value);
    Json page = Json::parse(text ? text : "", nullptr, false);
    g_test.report["page"] = page.is_discarded() ? Json(text ? text : "") : page;
    g_free(text);
    g_object_unref(value);
  }
  int w = 0, h = 0;
  gtk_window_get_size(GTK_WINDOW(app.window), &w, &h);
  g_test.report["window"] = {{"title", gtk_window_get_title(GTK_WINDOW(app.window))},
                             {"name", gtk_widget_get_name(app.window)},
                             {"size", {w, h}},
                             {"visible_after_tray_hide", gtk_widget_get_visible(app.window) != FALSE}};
  g_test.report["status_item"] = app.status_item != nullptr;
  // The page's last call hid the window; "Show Clearwarden" brings it back.
  on_menu_entry("show", main_window_port(app), [&app](int) { request_quit(app); });
  g_test.report["window"]["visible_after_show"] = gtk_widget_get_visible(app.window) != FALSE;
  g_test.report["tray"] = app.tray_present;
  g_test.report["window"]["header_bar"] = GTK_IS_HEADER_BAR(gtk_window_get_titlebar(GTK_WINDOW(app.window))) != FALSE;
  g_test.report["window"]["hide_button"] = app.hide_button != nullptr && gtk_widget_get_visible(app.hide_button);
  // Where a tray keeps the program, the close button hides the window (with
  // none it quits, which the integration test checks from outside).
  if (!app.tray_present) {
    step_after_menu_show();
    return;
  }
  gtk_window_close(GTK_WINDOW(app.window));
  when("the close button to hide the window", window_hidden, step_after_close);
}

}  // namespace

void self_test_prepare(App& app, WebKitUserContentManager* content) {
  const char* report = std::getenv("CW_SELFTEST_REPORT");
  if (report == nullptr || *report == '\0') return;
  app.self_test_report = report;
  g_test.app = &app;
  WebKitUserScript* script = webkit_user_script_new(kPrepareScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  // Never hang a test run: a failure guard only, far beyond any loaded
  // machine's wait; the report names what never came.
  g_timeout_add_seconds(300, [](gpointer) -> gboolean {
    g_test.report["error"] = std::string("the self-test did not finish: still waiting for ") + g_test.waiting_for;
    std::ofstream(g_test.app->self_test_report) << dump_json_pretty(g_test.report) << "\n";
    std::_Exit(3);
  }, nullptr);
}

void self_test_run(App& app) {
  if (g_test.started) return;
  g_test.started = true;
  g_test.waiting_for = "the page's calls";
  webkit_web_view_call_async_javascript_function(app.view, kRunScript, -1, nullptr, nullptr, nullptr, nullptr,
                                                 on_page_report, nullptr);
}

}  // namespace cw::shell
