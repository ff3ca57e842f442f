// What the main window, its close button, the status item's menu and clicks
// do, as plain functions over a small window interface, so the rules can be
// checked without a display; and the window state kept between runs (size,
// position, whether the no-tray notice was given; never any scan result).
// Window failures in show_main and on close are ignored; nothing here ever
// quits except the "quit" menu entry and a close where no tray can keep the
// program.
#pragma once

#include "base/result.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace cw::shell {

inline constexpr std::string_view MAIN_WINDOW_LABEL = "main";
inline constexpr std::string_view MAIN_WINDOW_TITLE = "Clearwarden 2026";
inline constexpr int MAIN_WINDOW_WIDTH = 1180;
inline constexpr int MAIN_WINDOW_HEIGHT = 880;
inline constexpr int MAIN_WINDOW_MIN_WIDTH = 960;
inline constexpr int MAIN_WINDOW_MIN_HEIGHT = 720;
inline constexpr std::string_view MAIN_WINDOW_BACKGROUND = "#f5f5f7";

inline constexpr std::string_view TRAY_ID = "cw-main";
inline constexpr std::string_view TRAY_TOOLTIP = "Clearwarden 2026 — running";

struct TrayMenuEntry {
  std::string_view id;  // empty: a separator
  std::string_view text;
};
inline constexpr TrayMenuEntry TRAY_MENU[] = {
    {"show", "Show Clearwarden"},
    {"scan", "Run new scan"},
    {"", ""},
    {"quit", "Quit Clearwarden"},
};

// The main window as the handlers see it. An operation succeeds or fails with
// the window system's error text.
using WindowOp = std::function<Result<>()>;
struct WindowPort {
  std::function<bool()> exists;  // the window labelled "main" is there
  WindowOp show;
  WindowOp unminimise;
  WindowOp focus;
  WindowOp hide;
  WindowOp minimise;
  // Asks the page to start a new scan (unset: nothing to ask).
  std::function<void()> run_scan;
};

// Shows, un-minimises and focuses the main window; each step runs even when
// an earlier one failed. Does nothing without a main window.
void show_main(const WindowPort& window);

// A close request: hides the window instead. Returns true: the close is
// cancelled.
bool on_close_request(const WindowPort& window);

// What closing the window does: where a tray keeps the program reachable it
// hides the window; where none does it quits, the first time after saying so.
enum class CloseAction { Hide, Quit, NoticeThenQuit };
CloseAction close_action(bool tray_present, bool no_tray_notice_given);

// The command: succeeds when there is no main window or hiding worked.
Result<> tray_hide_window(const WindowPort& window);

// The page's Hide control and Ctrl+H: hidden to the tray where there is one,
// else minimised (a hidden window with no tray could never come back).
Result<> hide_or_minimise(const WindowPort& window, bool tray_present);

// The status-item menu: "show" shows the window, "scan" shows it and asks the
// page for a new scan, "quit" exits with status 0; other ids are ignored.
void on_menu_entry(std::string_view id, const WindowPort& window, const std::function<void(int status)>& exit_app);

// A pointer event on the status item: only the release of the left button
// shows the window; other buttons, presses, double clicks and pointer
// movement are ignored.
enum class PointerKind { Press, Release, DoubleClick, Enter, Move, Leave };
enum class PointerButton { Left, Middle, Right };
void on_tray_pointer(PointerKind kind, PointerButton button, const WindowPort& window);

// The window state file (~/.config/clearwarden/window.ini): `key=value`
// lines under a "[window]" header. Unknown keys, comments and bad values are
// skipped; a size below the minimum is not kept.
struct WindowState {
  std::optional<int> width, height;  // the inner size, when not maximised
  std::optional<int> x, y;           // the position, when not maximised
  bool maximised = false;
  bool no_tray_notice_given = false;
};
WindowState parse_window_state(std::string_view text);
std::string format_window_state(const WindowState& state);

}  // namespace cw::shell
