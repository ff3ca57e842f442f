// The window, menu and status-item rules.
#include "shell/window_logic.h"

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

Result<> tray_hide_window(const WindowPort& window) {
  if (!window.exists || !window.exists()) return {};
  if (!window.hide) return failure("the window cannot be hidden");
  return window.hide();
}

void on_menu_entry(std::string_view id, const WindowPort& window, const std::function<void(int)>& exit_app) {
  if (id == "show" || id == "scan") show_main(window);
  else if (id == "quit" && exit_app) exit_app(0);
}

void on_tray_pointer(PointerKind kind, PointerButton button, const WindowPort& window) {
  if (kind == PointerKind::Release && button == PointerButton::Left) show_main(window);
}

}  // namespace cw::shell
