// The window, menu and status-item rules, over a fake window.
#include "shell/window_logic.h"

#include <gtest/gtest.h>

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
  }
  // The menu as built: show, scan, separator, quit.
  ASSERT_EQ(std::size(TRAY_MENU), 4u);
  EXPECT_EQ(TRAY_MENU[0].text, "Show Clearwarden");
  EXPECT_EQ(TRAY_MENU[1].text, "Run new scan");
  EXPECT_TRUE(TRAY_MENU[2].id.empty());
  EXPECT_EQ(TRAY_MENU[3].text, "Quit Clearwarden");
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
