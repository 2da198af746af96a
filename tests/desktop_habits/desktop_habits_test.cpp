// The desktop's keys and wheel on the game's real windows: Escape closes the topmost window that
// has a way out and asks to quit only over none; the back key keeps asking to quit; the wheel
// scrolls the challenge list.
#include <gtest/gtest.h>

#include "platform/gui/root.h"
#include "platform/gui/widgets.h"
#include "platform/input/input.h"
#include "player/my_game_info.h"
#include "tests/screens_main/main_flow_world.h"
#include "ui/challenge_view.h"
#include "ui/ui_manager.h"

namespace {

using mainflow::World;

// A level past the tutorial, so the start page (with the shop and challenge buttons) shows.
void PastTheTutorial(MyGameInfo& info) {
  info.SetCurrLevel(12);
  info.SetPlayerLevel(12);
  info.SetGolds(50);
}

void Escape(World& w) { w.Driver().RunText("key escape\n", "test"); }

TEST(DesktopHabitsTest, EscapeClosesTheTopmostClosableWindowAndAsksToQuitOnlyOverNone) {
  World w(PastTheTutorial);
  struct Case {
    const char* open;   // clicked from the start page
    const char* window; // the window it opens, which Escape closes
  };
  for (const Case& c : {Case{"MainView/btnShop", "ShopView"}, Case{"MainView/btnChallenge", "ChallengeView"}}) {
    w.Click(c.open);
    ASSERT_TRUE(w.Showing(c.window));
    Escape(w);
    EXPECT_FALSE(w.Showing(c.window)) << c.window;
    EXPECT_FALSE(w.Showing("ExitView")) << "Escape over " << c.window << " does not ask to quit";
    EXPECT_TRUE(w.Showing("MainView"));
  }
  // Over the start page alone Escape asks to quit; Escape again is "stay".
  Escape(w);
  EXPECT_TRUE(w.Showing("ExitView"));
  EXPECT_EQ(w.CountCalls("quit()"), 0);
  Escape(w);
  EXPECT_FALSE(w.Showing("ExitView"));
  EXPECT_EQ(w.CountCalls("quit()"), 0);
  EXPECT_TRUE(w.Showing("MainView"));

  // The no-video notice closes with Escape as with its button.
  UiManager::Instance().ShowWind("NoADView");
  Escape(w);
  EXPECT_FALSE(w.Showing("NoADView"));
  EXPECT_FALSE(w.Showing("ExitView"));
}

TEST(DesktopHabitsTest, TheBackKeyKeepsAskingToQuitOverAnyWindow) {
  World w(PastTheTutorial);
  w.Click("MainView/btnShop");
  w.Driver().RunText("key back\n", "test");
  EXPECT_TRUE(w.Showing("ExitView"));
  EXPECT_TRUE(w.Showing("ShopView")) << "the back key leaves the shop beneath the exit window";
}

TEST(DesktopHabitsTest, TheWheelScrollsTheChallengeList) {
  World w(PastTheTutorial);
  w.Click("MainView/btnChallenge");
  auto& list = *static_cast<ChallengeView&>(w.Window("ChallengeView")).list;
  ASSERT_GT(list.MaxScroll(), 0);
  auto& root = plat::gui::Root::Current();
  const glm::vec2 over = root.RootToScreen(list.LocalToRoot().Apply(list.Size() * 0.5f));
  auto& in = plat::Input::Current();
  in.PointerMove({over.x, static_cast<float>(w.rt->engine().ScreenHeight()) - over.y});
  in.SetPointerHovers(true);
  in.AddScroll({0, -3});
  w.Frames(1);
  const float after = list.ScrollPos();
  EXPECT_GT(after, 0) << "three steps down the list";
  in.AddScroll({0, 1});
  w.Frames(1);
  EXPECT_LT(list.ScrollPos(), after);
  EXPECT_FALSE(w.Events("click").size() > 0) << "scrolling clicks nothing";
}

}  // namespace
