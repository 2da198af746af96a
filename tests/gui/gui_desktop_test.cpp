// Desktop habits of the toolkit: the wheel scrolls the list under the mouse, a hovering mouse
// lights the button under it, and Escape clicks the way out of the topmost closable window.
#include <gmock/gmock.h>

#include "platform/gui/package.h"
#include "tests/gui/gui_fixture.h"

using guitest::GuiTest;

namespace {

// Each scrolling list holds more than its box shows: "tall" has 10 rows of 80 in a height of 200,
// so it can scroll 600, and "wide" has 10 of 300 in a width of 300. "still" overflows just as much
// but has scrolling turned off. Of the two opaque windows only Dialog names an escape button.
constexpr const char* kDesk = R"({"name": "D", "components": [
  {"name": "Row", "size": [300, 80], "children": [{"kind": "button", "name": "hit", "size": [300, 80]}]},
  {"name": "Lists", "size": [750, 1334], "children": [
    {"kind": "list", "name": "tall", "pos": [0, 0], "size": [300, 200], "item": "ui://D/Row", "items": 10},
    {"kind": "list", "name": "wide", "pos": [400, 0], "size": [300, 80], "item": "ui://D/Row", "layout": "row", "items": 10},
    {"kind": "list", "name": "still", "pos": [0, 400], "size": [300, 200], "item": "ui://D/Row", "items": 10, "scroll": "none"},
    {"kind": "button", "name": "btn", "pos": [400, 400], "size": [200, 100], "children": [
      {"kind": "text", "name": "label", "size": [200, 100], "text": "ok"}]}]},
  {"name": "Dialog", "escapeButton": "btnClose", "size": [750, 1334], "opaque": true, "children": [
    {"kind": "button", "name": "btnClose", "pos": [600, 100], "size": [80, 80]}]},
  {"name": "Plain", "size": [750, 1334], "opaque": true, "children": [{"kind": "button", "name": "btnOk", "size": [80, 80]}]}
]})";

}  // namespace

TEST_F(GuiTest, TheWheelScrollsTheListUnderTheMouse) {
  Load(kDesk);
  auto& w = ShowWindow("D", "Lists");
  auto& tall = *w.ContentPane()->Child("tall").AsList();
  auto& wide = *w.ContentPane()->Child("wide").AsList();
  auto& still = *w.ContentPane()->Child("still").AsList();
  // The pointer has to be in place and marked as hovering before the frame runs, because Frame is
  // where the root handles the collected wheel steps.
  auto wheel = [&](glm::vec2 at, glm::vec2 steps) {
    input.PointerMove(Screen(at));
    input.SetPointerHovers(true);
    input.AddScroll(steps);
    Frame();
  };
  // One step is worth 90 units and a negative y moves forward, so -2 gives 180.
  wheel({150, 100}, {0, -2});  // two steps towards the user: further down the list
  EXPECT_FLOAT_EQ(tall.ScrollPos(), 180);
  EXPECT_FLOAT_EQ(wide.ScrollPos(), 0) << "only the list under the mouse moves";
  // Half a step back is 45, and 180 - 45 = 135.
  wheel({150, 100}, {0, 0.5f});  // half a touchpad step back up
  EXPECT_FLOAT_EQ(tall.ScrollPos(), 135);
  // A hundred steps would be 9000 units, far beyond the end, so the position has to be clamped.
  wheel({150, 100}, {0, -100});
  EXPECT_FLOAT_EQ(tall.ScrollPos(), tall.MaxScroll()) << "never past the end";
  wheel({550, 40}, {0, -1});  // a plain wheel moves a row sideways
  EXPECT_FLOAT_EQ(wide.ScrollPos(), 90);
  // Sideways the sign is the other way round: a positive x moves forward, from 90 to 180.
  wheel({550, 40}, {1, 0});  // a touchpad's swipe to the right too
  EXPECT_FLOAT_EQ(wide.ScrollPos(), 180);
  wheel({150, 500}, {0, -1});
  EXPECT_FLOAT_EQ(still.ScrollPos(), 0) << "a list that does not scroll stays";
  wheel({500, 450}, {0, -1});
  EXPECT_FLOAT_EQ(tall.ScrollPos(), tall.MaxScroll()) << "the wheel away from any list moves nothing";
}

TEST_F(GuiTest, AHoveringMouseLightsTheButtonUnderIt) {
  Load(kDesk);
  auto& w = ShowWindow("D", "Lists");
  auto& btn = *w.ContentPane()->Child("btn").AsButton();
  // The label covers the whole button, so the pointer really meets the title; the button around it
  // must light up all the same.
  input.PointerMove(Screen({500, 450}));  // on the button's own title
  Frame();
  EXPECT_FALSE(btn.IsHovered()) << "no hover without a mouse (a finger's last position)";
  input.SetPointerHovers(true);
  Frame();
  EXPECT_TRUE(btn.IsHovered());
  // Pressed and hovered exclude each other. The hover returns after the release because the
  // pointer has not moved.
  input.PointerDown(Screen({500, 450}));
  Frame();
  EXPECT_TRUE(btn.IsDown());
  EXPECT_FALSE(btn.IsHovered()) << "held, it shows pressed instead";
  input.PointerUp(Screen({500, 450}));
  Frame();
  EXPECT_TRUE(btn.IsHovered());
  input.PointerMove(Screen({700, 1000}));
  Frame();
  EXPECT_FALSE(btn.IsHovered());
  // Back over the button first, so that the last check fails only through the mouse leaving and
  // not through its position.
  input.PointerMove(Screen({500, 450}));
  Frame();
  input.SetPointerHovers(false);  // the mouse left the window
  Frame();
  EXPECT_FALSE(btn.IsHovered());
}

TEST_F(GuiTest, EscapeClicksTheWayOutOfTheTopmostClosableWindow) {
  Load(kDesk);
  int closes = 0;
  EXPECT_FALSE(root.CloseTopWindowByEscape()) << "no window open";
  auto& dialog = ShowWindow("D", "Dialog");
  auto& close = dialog.ContentPane()->Child("btnClose");
  // Escape only clicks the button; the dialog closes because this handler hides it.
  plat::Connection closing = close.onClick.Connect([&] {
    ++closes;
    dialog.HideImmediately();
  });
  // Shown later, so it lies above the dialog and Escape has to look beneath it.
  auto& plain = ShowWindow("D", "Plain");
  EXPECT_TRUE(root.CloseTopWindowByEscape()) << "a window without a way out is passed over";
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(dialog.IsShowing());
  EXPECT_TRUE(plain.IsShowing());
  EXPECT_FALSE(root.CloseTopWindowByEscape()) << "only windows without a close button are left";

  dialog.Show();
  // With its button hidden the dialog still answers true, meaning the key is used up, but nothing
  // is clicked and closes stays at 1.
  close.SetVisible(false);  // its way out not revealed yet
  EXPECT_TRUE(root.CloseTopWindowByEscape()) << "the dialog keeps Escape to itself";
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(dialog.IsShowing());

  // A wrong button name is reported when the package loads, before any window exists. Without an
  // exception the lambda returns an empty string, which fails the match.
  EXPECT_THAT([&] {
    try {
      Load(R"({"name": "E", "components": [{"name": "C", "escapeButton": "gone", "children": []}]})");
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
    return std::string();
  }(), ::testing::HasSubstr("\"escapeButton\": no button \"gone\""));
}
