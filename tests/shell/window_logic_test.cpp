// The window, menu and status-item rules, over a fake window.
#include "shell/window_logic.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

using namespace cw::shell;
using cw::failure;
using cw::Result;

namespace {

struct FakeWindow {
  bool exists = true;
  bool visible = true;
  bool minimised = false;
  bool focused = true;
  std::optional<std::string> fail;  // every operation answers this error
  std::vector<std::string> calls;

  WindowPort port() {
    auto op = [this](const char* name, auto change) -> WindowOp {
      return [this, name, change]() -> Result<> {
        calls.push_back(name);
        if (fail) return failure(*fail);
        change(*this);
        return {};
      };
    };
    WindowPort p;
    p.exists = [this] { return exists; };
    p.show = op("show", [](FakeWindow& w) { w.visible = true; });
    p.unminimise = op("unminimise", [](FakeWindow& w) { w.minimised = false; });
    p.focus = op("focus", [](FakeWindow& w) { w.focused = true; });
    p.hide = op("hide", [](FakeWindow& w) {
      w.visible = false;
      w.focused = false;
    });
    p.minimise = op("minimise", [](FakeWindow& w) { w.minimised = true; });
    p.run_scan = [this] { calls.push_back("run_scan"); };
    return p;
  }
};

TEST(WindowRules, CloseHidesAndRunNewScanBringsItBackWithoutQuitting) {
  FakeWindow w;
  int exits = 0;
  auto exit_app = [&](int) { ++exits; };
  EXPECT_TRUE(on_close_request(w.port()));  // the close is cancelled
  EXPECT_FALSE(w.visible);
  on_menu_entry("scan", w.port(), exit_app);
  EXPECT_TRUE(w.visible);
  EXPECT_TRUE(w.focused);
  on_close_request(w.port());
  on_menu_entry("show", w.port(), exit_app);
  EXPECT_TRUE(w.visible);
  EXPECT_EQ(exits, 0);
}

TEST(WindowRules, ShowMainRunsEveryStepInOrderEvenWhenOneFails) {
  FakeWindow w;
  w.visible = false;
  w.minimised = true;
  w.focused = false;
  show_main(w.port());
  EXPECT_EQ(w.calls, (std::vector<std::string>{"show", "unminimise", "focus"}));
  EXPECT_TRUE(w.visible && !w.minimised && w.focused);

  FakeWindow failing;
  failing.fail = "no window system";
  show_main(failing.port());
  EXPECT_EQ(failing.calls, (std::vector<std::string>{"show", "unminimise", "focus"}));
  EXPECT_TRUE(on_close_request(failing.port()));

  FakeWindow gone;
  gone.exists = false;
  show_main(gone.port());
  EXPECT_TRUE(gone.calls.empty());
}

// The error text of a failed operation, nothing on success.
std::optional<std::string> error_of(const Result<>& r) {
  if (r.ok) return std::nullopt;
  return r.error;
}

TEST(WindowRules, TrayHideWindow) {
  FakeWindow w;
  EXPECT_EQ(error_of(tray_hide_window(w.port())), std::nullopt);
  EXPECT_FALSE(w.visible);
  EXPECT_EQ(error_of(tray_hide_window(w.port())), std::nullopt) << "hiding a hidden window succeeds";

  FakeWindow gone;
  gone.exists = false;
  EXPECT_EQ(error_of(tray_hide_window(gone.port())), std::nullopt);
  EXPECT_TRUE(gone.calls.empty());

  FakeWindow failing;
  failing.fail = "cannot hide";
  EXPECT_EQ(error_of(tray_hide_window(failing.port())), std::optional<std::string>("cannot hide"));
}

TEST(WindowRules, MenuEntries) {
  struct Case {
    const char* id;
    bool shows;
    int exit_status;  // -1: no exit
  };
  const Case cases[] = {{"show", true, -1}, {"scan", true, -1}, {"quit", false, 0}, {"", false, -1}, {"Show", false, -1}};
  for (const auto& c : cases) {
    FakeWindow w;
    w.visible = false;
    int status = -1;
    on_menu_entry(c.id, w.port(), [&](int s) { status = s; });
    EXPECT_EQ(w.visible, c.shows) << c.id;
    EXPECT_EQ(status, c.exit_status) << c.id;
    // Only "Run new scan" asks for a scan, after the window is back.
    const bool scans = std::string_view(c.id) == "scan";
    EXPECT_EQ(w.calls.empty() ? "" : w.calls.back(), scans ? "run_scan" : (c.shows ? "focus" : "")) << c.id;
  }
  // The menu as built: show, scan, separator, quit.
  ASSERT_EQ(std::size(TRAY_MENU), 4u);
  EXPECT_EQ(TRAY_MENU[0].text, "Show Clearwarden");
  EXPECT_EQ(TRAY_MENU[1].text, "Run new scan");
  EXPECT_TRUE(TRAY_MENU[2].id.empty());
  EXPECT_EQ(TRAY_MENU[3].text, "Quit Clearwarden");
}

TEST(WindowRules, CloseHidesOnlyWhereATrayKeepsTheProgramAndSaysSoOnceBeforeQuitting) {
  EXPECT_EQ(close_action(true, false), CloseAction::Hide);
  EXPECT_EQ(close_action(true, true), CloseAction::Hide);
  EXPECT_EQ(close_action(false, false), CloseAction::NoticeThenQuit);
  EXPECT_EQ(close_action(false, true), CloseAction::Quit);

  // Hide without a tray minimises: the window stays reachable.
  FakeWindow w;
  EXPECT_EQ(error_of(hide_or_minimise(w.port(), false)), std::nullopt);
  EXPECT_TRUE(w.visible);
  EXPECT_TRUE(w.minimised);
  EXPECT_EQ(error_of(hide_or_minimise(w.port(), true)), std::nullopt);
  EXPECT_FALSE(w.visible);
  FakeWindow gone;
  gone.exists = false;
  EXPECT_EQ(error_of(hide_or_minimise(gone.port(), false)), std::nullopt);
  EXPECT_TRUE(gone.calls.empty());
}

TEST(WindowState, ReadsWhatItWritesAndSkipsWhatItCannotUse) {
  WindowState s;
  s.width = 1200;
  s.height = 900;
  s.x = -40;
  s.y = 30;
  s.maximised = true;
  s.no_tray_notice_given = true;
  const WindowState back = parse_window_state(format_window_state(s));
  EXPECT_EQ(back.width, 1200);
  EXPECT_EQ(back.height, 900);
  EXPECT_EQ(back.x, -40);
  EXPECT_EQ(back.y, 30);
  EXPECT_TRUE(back.maximised);
  EXPECT_TRUE(back.no_tray_notice_given);
  EXPECT_EQ(format_window_state(WindowState{}).find("width"), std::string::npos);

  struct Case {
    const char* text;
    std::optional<int> width, x;
  };
  const Case cases[] = {
      {"[window]\nwidth=1000\nheight=800\nx=5\ny=6\n", 1000, 5},
      {"width=1000\r\nheight=800\r\n", 1000, std::nullopt},  // CRLF lines
      {"width=900\nheight=800\n", std::nullopt, std::nullopt},  // below the minimum
      {"width=1000\n", std::nullopt, std::nullopt},              // half a size
      {"width=1e3\nheight=800\nx=abc\ny=1\n", std::nullopt, std::nullopt},
      {"width=99999999999\nheight=800\n", std::nullopt, std::nullopt},
      {"# comment\nscore=12\nx=1\ny=2\n", std::nullopt, 1},   // unknown keys skipped
      {"", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const WindowState got = parse_window_state(c.text);
    EXPECT_EQ(got.width, c.width) << c.text;
    EXPECT_EQ(got.x, c.x) << c.text;
    EXPECT_FALSE(got.maximised) << c.text;
  }
}

TEST(WindowRules, OnlyALeftButtonReleaseOnTheStatusItemShowsTheWindow) {
  const PointerKind kinds[] = {PointerKind::Press, PointerKind::Release, PointerKind::DoubleClick,
                               PointerKind::Enter, PointerKind::Move, PointerKind::Leave};
  const PointerButton buttons[] = {PointerButton::Left, PointerButton::Middle, PointerButton::Right};
  for (auto kind : kinds) {
    for (auto button : buttons) {
      FakeWindow w;
      w.visible = false;
      w.minimised = true;
      on_tray_pointer(kind, button, w.port());
      const bool expected = kind == PointerKind::Release && button == PointerButton::Left;
      EXPECT_EQ(w.visible, expected) << static_cast<int>(kind) << "/" << static_cast<int>(button);
      EXPECT_EQ(!w.minimised, expected);
    }
  }
}

}  // namespace
