// The window, menu and status-item rules.
#include "shell/window_logic.h"

#include <charconv>
#include <sstream>

namespace cw::shell {

namespace {

void run(const WindowOp& op) {
  if (op) (void)op();
}

}  // namespace

void show_main(const WindowPort& window) {
  if (!window.exists || !window.exists()) return;
  run(window.show);
  run(window.unminimise);
  run(window.focus);
}

bool on_close_request(const WindowPort& window) {
  run(window.hide);
  return true;
}

CloseAction close_action(bool tray_present, bool no_tray_notice_given) {
  if (tray_present) return CloseAction::Hide;
  return no_tray_notice_given ? CloseAction::Quit : CloseAction::NoticeThenQuit;
}

Result<> hide_or_minimise(const WindowPort& window, bool tray_present) {
  if (tray_present) return tray_hide_window(window);
  if (!window.exists || !window.exists()) return {};
  if (!window.minimise) return failure("the window cannot be minimised");
  return window.minimise();
}

Result<> tray_hide_window(const WindowPort& window) {
  if (!window.exists || !window.exists()) return {};
  if (!window.hide) return failure("the window cannot be hidden");
  return window.hide();
}

void on_menu_entry(std::string_view id, const WindowPort& window, const std::function<void(int)>& exit_app) {
  if (id == "show") {
    show_main(window);
  } else if (id == "scan") {
    show_main(window);
    if (window.run_scan) window.run_scan();
  } else if (id == "quit" && exit_app) exit_app(0);
}

void on_tray_pointer(PointerKind kind, PointerButton button, const WindowPort& window) {
  if (kind == PointerKind::Release && button == PointerButton::Left) show_main(window);
}

namespace {

std::optional<int> parse_int(std::string_view v) {
  int n = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
  return n;
}

// Sizes beyond any screen are not window sizes.
constexpr int kLargest = 100000;

}  // namespace

WindowState parse_window_state(std::string_view text) {
  WindowState s;
  std::optional<int> w, h, x, y;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto eq = line.find('=');
    if (line.empty() || line[0] == '#' || line[0] == '[' || eq == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "width") w = parse_int(value);
    else if (key == "height") h = parse_int(value);
    else if (key == "x") x = parse_int(value);
    else if (key == "y") y = parse_int(value);
    else if (key == "maximised") s.maximised = value == "true";
    else if (key == "no-tray-notice-given") s.no_tray_notice_given = value == "true";
  }
  if (w && h && *w >= MAIN_WINDOW_MIN_WIDTH && *h >= MAIN_WINDOW_MIN_HEIGHT && *w <= kLargest && *h <= kLargest) {
    s.width = w;
    s.height = h;
  }
  if (x && y && *x > -kLargest && *x < kLargest && *y > -kLargest && *y < kLargest) {
    s.x = x;
    s.y = y;
  }
  return s;
}

std::string format_window_state(const WindowState& s) {
  std::ostringstream out;
  out << "# The Clearwarden window's size and position (no scan result is kept).\n[window]\n";
  if (s.width && s.height) out << "width=" << *s.width << "\nheight=" << *s.height << "\n";
  if (s.x && s.y) out << "x=" << *s.x << "\ny=" << *s.y << "\n";
  out << "maximised=" << (s.maximised ? "true" : "false") << "\n";
  out << "no-tray-notice-given=" << (s.no_tray_notice_given ? "true" : "false") << "\n";
  return out.str();
}

}  // namespace cw::shell
