// The shop through the real game: clicks by "ShopView/object", the host calls the game makes as
// on Android, the progress store and the board's rope renderers.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "board/handle_pin.h"
#include "board/rope_handle_control.h"
#include "board/runtime_rope.h"
#include "game/camera_manager.h"
#include "game/my_game_manager.h"
#include "platform/gui/widgets.h"
#include "platform/scene/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/material.h"
#include "platform/scene/renderer.h"
#include "player/my_game_info.h"
#include "tests/screens_main/main_flow_world.h"
#include "tools/uiart/skin_art.h"
#include "ui/shop_view.h"
#include "ui/ui_manager.h"

namespace {

using mainflow::World;

// The shop button shows once the tutorial level is behind the player.
std::function<void(MyGameInfo&)> PastTutorial(std::function<void(MyGameInfo&)> more = {}) {
  return [more](MyGameInfo& info) {
    info.SetCurrLevel(2);
    if (more) more(info);
  };
}

ShopView& Shop(World& w) { return static_cast<ShopView&>(w.Window("ShopView")); }

World& Open(World& w) {
  w.Click("MainView/btnShop");
  EXPECT_TRUE(w.Showing("ShopView"));
  w.ClearEvents();
  return w;
}

std::string Icon(World& w, int index) {
  auto* item = Shop(w).list->ItemAt(index);
  std::string url = item->Child("n2").AsLoader()->Url();
  return url.substr(url.rfind('/') + 1);
}
bool Tick(World& w, int index) { return Shop(w).list->ItemAt(index)->Child("imgPitch").IsShownInTree(); }
bool GroupsShown(World& w) { return w.Obj("ShopView", "n4").IsShownInTree() && w.Obj("ShopView", "n7").IsShownInTree(); }

glm::vec3 CameraPos() { return plat::Camera::Main()->transform().Position(); }
CameraManager& Cameras() { return *plat::Scene::Current().FindObjectOfType<CameraManager>(); }

int Owned(int tab) {
  MyGameInfo& info = MyGameInfo::Instance();
  int n = 0;
  for (int id = 0; id < 7; ++id) {
    auto key = std::to_string(id);
    n += tab == 0 ? info.HaveSkin(key) : tab == 1 ? info.HavePin(key) : info.HaveGang(key);
  }
  return n;
}

// Every rope on the board shows rope skin `skin` in its own colour.
void ExpectBoardWears(int skin) {
  const plat::Material look = plat::Material::Load("Materials/Rope/Rope" + std::to_string(skin));
  int checked = 0;
  for (RuntimeRope* r : MyGameManager::Instance().ropes) {
    if (!r || !r->gameObject().ActiveInHierarchy()) continue;
    auto& m = r->gameObject().GetComponent<plat::MeshRenderer>()->GetMaterial();
    EXPECT_EQ(m.look, look.look) << "rope " << r->ropeId;
    EXPECT_EQ(m.Color(), MyGameInfo::Instance().ropeColors[static_cast<std::size_t>(r->ropeId)]) << "rope " << r->ropeId;
    ++checked;
  }
  EXPECT_GE(checked, 2);
}

TEST(ShopTest, TheSkinArtIsDrawnInTheStoresRopeColours) {
  MyGameInfo info;
  for (std::size_t i = 0; i < info.ropeColors.size(); ++i) {
    EXPECT_EQ(info.ropeColors[i].r, uiart::kRopeColors[i].r) << i;
    EXPECT_EQ(info.ropeColors[i].g, uiart::kRopeColors[i].g) << i;
    EXPECT_EQ(info.ropeColors[i].b, uiart::kRopeColors[i].b) << i;
  }
}

TEST(ShopTest, AFreshShopShowsTheRopeTabOnTheSkinCloseUp) {
  World w(PastTutorial());
  Open(w);
  EXPECT_EQ(w.Page("ShopView", "type"), 0);
  ASSERT_EQ(Shop(w).list->NumItems(), 5);
  EXPECT_EQ(Icon(w, 0), "rope_1");
  EXPECT_TRUE(Tick(w, 0));
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(Icon(w, i), "iconDefult") << i;
    EXPECT_FALSE(Tick(w, i)) << i;
  }
  EXPECT_EQ(Icon(w, 4), "videoIcon");
  EXPECT_TRUE(GroupsShown(w));
  EXPECT_EQ(w.Text("ShopView", "txtUnlock"), "2000");
  EXPECT_EQ(w.Text("ShopView", "txtVideo"), "800");
  EXPECT_EQ(CameraPos(), Cameras().skinPos);
  EXPECT_TRUE(MyGameManager::Instance().handleControl->isMoving);

  // Pins on the pin close-up, bars on the skin close-up; the bar tab has no draw, so the package
  // hides the draw and video groups there.
  w.Click("ShopView/tabPin");
  EXPECT_EQ(Shop(w).list->NumItems(), 6);
  EXPECT_EQ(CameraPos().z, Cameras().pinPos.z) << "the pin close-up (turned towards an end)";
  EXPECT_EQ(Icon(w, 0), "pin_1");
  EXPECT_EQ(Icon(w, 5), "videoIcon");
  EXPECT_TRUE(GroupsShown(w));
  w.Click("ShopView/tabBar");
  EXPECT_EQ(Shop(w).list->NumItems(), 7);
  EXPECT_LT(CameraPos().z, Cameras().skinPos.z) << "the bar close-up stands back to show the whole bar";
  EXPECT_EQ(Icon(w, 0), "gang_1");
  EXPECT_EQ(Icon(w, 6), "videoIcon");
  EXPECT_FALSE(w.Obj("ShopView", "n4").IsShownInTree());
  EXPECT_FALSE(w.Obj("ShopView", "n7").IsShownInTree());
  EXPECT_TRUE(MyGameManager::Instance().handleControl->isMoving);

  // The shop reopens on the tab it was left on; closing returns the play view and rope input.
  const glm::vec3 gamePos = Cameras().gamePos;
  w.Click("ShopView/btnClose");
  EXPECT_FALSE(w.Showing("ShopView"));
  EXPECT_EQ(CameraPos(), gamePos);
  EXPECT_FALSE(MyGameManager::Instance().handleControl->isMoving);
  w.Click("MainView/btnShop");
  EXPECT_EQ(w.Page("ShopView", "type"), 2);
  EXPECT_EQ(Shop(w).list->NumItems(), 7);
  EXPECT_LT(CameraPos().z, Cameras().skinPos.z) << "back on the bar close-up";
  // The main screen's shop button closes the shop through the window manager: the board comes
  // back all the same.
  UiManager::Instance().CloseWind("ShopView");
  EXPECT_FALSE(w.Showing("ShopView"));
  EXPECT_EQ(CameraPos(), gamePos);
  EXPECT_FALSE(MyGameManager::Instance().handleControl->isMoving);
}

TEST(ShopTest, ADrawFor2000GoldUnlocksAndPutsOnOneLockedSkinAndTheBoardFollows) {
  World w(PastTutorial([](MyGameInfo& info) { info.SetGolds(2000); }));
  Open(w);
  ExpectBoardWears(0);
  w.Click("ShopView/btnUnlock");
  EXPECT_EQ(MyGameInfo::Instance().Golds(), 0);
  EXPECT_TRUE(Shop(w).Drawing());
  EXPECT_FALSE(w.Clickable("ShopView", "btnUnlock"));
  EXPECT_EQ(w.CountCalls("umengOnEvent(random_U)"), 1);
  EXPECT_EQ(w.CountCalls("umengOnEvent(random_p)"), 1);

  // Watch which items pulse while the draw runs.
  std::set<int> pulsed;
  for (int f = 0; f < 240 && Shop(w).Drawing(); ++f) {
    for (int i = 0; i < 5; ++i)
      if (Shop(w).list->ItemAt(i)->Scale().x > 1.001f) pulsed.insert(i);
    w.Frames(1);
  }
  ASSERT_FALSE(Shop(w).Drawing());
  MyGameInfo& info = MyGameInfo::Instance();
  const int winner = info.currSkin();
  ASSERT_GE(winner, 1);
  ASSERT_LE(winner, 3);
  EXPECT_EQ(Owned(0), 2);  // skin 0 and the winner
  EXPECT_TRUE(info.HaveSkin(std::to_string(winner)));
  // Two of the three candidates pulse in turn; the winner is put on without a pulse.
  EXPECT_EQ(pulsed.size(), 2u);
  EXPECT_EQ(pulsed.count(winner), 0u);
  for (int i : pulsed) EXPECT_TRUE(i >= 1 && i <= 3) << i;
  EXPECT_TRUE(w.Clickable("ShopView", "btnUnlock"));
  EXPECT_EQ(Icon(w, winner), "rope_" + std::to_string(winner + 1));
  EXPECT_TRUE(Tick(w, winner));
  EXPECT_FALSE(Tick(w, 0));
  ExpectBoardWears(winner);
  EXPECT_EQ(info.Golds(), 0);
}

TEST(ShopTest, WithoutEnoughGoldTheDrawPulsesTheGoldVideoAndChargesNothing) {
  World w(PastTutorial([](MyGameInfo& info) { info.SetGolds(1999); }));
  Open(w);
  w.Click("ShopView/btnUnlock");
  float biggest = 1;
  for (int f = 0; f < 40; ++f) {
    biggest = std::max(biggest, w.Obj("ShopView", "btnVideo").Scale().x);
    w.Frames(1);
  }
  EXPECT_NEAR(biggest, 1.2f, 0.02f);
  EXPECT_EQ(w.Obj("ShopView", "btnVideo").Scale(), glm::vec2(1, 1));
  EXPECT_EQ(MyGameInfo::Instance().Golds(), 1999);
  EXPECT_FALSE(Shop(w).Drawing());
  EXPECT_EQ(Owned(0), 1);
  EXPECT_TRUE(w.Calls().empty());
}

TEST(ShopTest, TheGoldVideoPays800OnlyWhenWatched) {
  World w(PastTutorial([](MyGameInfo& info) { info.SetGolds(5); }));
  Open(w);
  w.Click("ShopView/btnVideo");
  EXPECT_EQ(w.CountCalls("showRwAd(shop_gold_video)"), 1);
  w.CloseVideo();
  EXPECT_EQ(MyGameInfo::Instance().Golds(), 5);
  w.Click("ShopView/btnVideo");
  w.CompleteVideo();
  EXPECT_EQ(MyGameInfo::Instance().Golds(), 805);
}

TEST(ShopTest, TheVideoItemUnlocksAndPutsOnItsSkinOnTheTabItWasAskedFor) {
  World w(PastTutorial());
  Open(w);
  // A locked item that is not the video item does nothing.
  w.Click("ShopView/list/2");
  EXPECT_TRUE(w.Calls().empty());
  EXPECT_EQ(MyGameInfo::Instance().currSkin(), 0);

  w.Click("ShopView/list/4");
  EXPECT_EQ(w.CountCalls("showRwAd(shop_skin_video)"), 1);
  // The answer comes after the player went to the pin tab: the rope skin is still the prize.
  w.Click("ShopView/tabPin");
  w.CompleteVideo();
  MyGameInfo& info = MyGameInfo::Instance();
  EXPECT_TRUE(info.HaveSkin("4"));
  EXPECT_EQ(info.currSkin(), 4);
  EXPECT_FALSE(info.HavePin("4"));
  EXPECT_EQ(info.currPin(), 0);
  EXPECT_EQ(w.CountCalls("umengOnEvent(ad_appearanceu)"), 1);
  EXPECT_EQ(w.CountCalls("umengOnEvent(ad_appearancep)"), 1);
  ExpectBoardWears(4);

  // The pin tab's video item; the daily event was sent already today.
  w.Click("ShopView/list/5");
  w.CompleteVideo();
  EXPECT_TRUE(info.HavePin("5"));
  EXPECT_EQ(info.currPin(), 5);
  EXPECT_EQ(Icon(w, 5), "pin_6");
  EXPECT_TRUE(Tick(w, 5));
  // Every rope end on the board wears the new pin.
  for (plat::GameObject* end : MyGameManager::Instance().handleControl->ends)
    EXPECT_EQ(end->GetComponent<HandlePin>()->CurrentPin(), 5) << end->Name();
  EXPECT_EQ(w.CountCalls("umengOnEvent(ad_appearanceu)"), 2);
  EXPECT_EQ(w.CountCalls("umengOnEvent(ad_appearancep)"), 1);

  // An owned item is put on with a tap, the selected one again without harm.
  w.Click("ShopView/list/0");
  EXPECT_EQ(info.currPin(), 0);
  w.Click("ShopView/list/0");
  EXPECT_EQ(info.currPin(), 0);
  EXPECT_TRUE(Tick(w, 0));
  EXPECT_FALSE(Tick(w, 5));
}

TEST(ShopTest, TheButtonGroupsFollowWhatIsLeftToUnlock) {
  struct Case {
    const char* what;
    std::vector<std::string> owned;
    int gold;
    bool groups;
    int goldAfter;
    int ownedAfter;
  };
  const Case cases[] = {
      {"only the video item locked: a draw has no candidate and charges nothing", {"1", "2", "3"}, 2500, true, 2500, 4},
      {"every rope skin owned", {"1", "2", "3", "4"}, 2500, false, 2500, 5},
      {"one candidate: unlocked at once", {"1", "3"}, 2000, true, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w(PastTutorial([&](MyGameInfo& info) {
      for (const auto& id : c.owned) info.UnlockSkin(id);
      info.SetGolds(c.gold);
    }));
    Open(w);
    EXPECT_EQ(GroupsShown(w), c.groups);
    Shop(w).OnUnlock();  // the press itself (the button may be hidden)
    EXPECT_FALSE(Shop(w).Drawing());
    EXPECT_EQ(MyGameInfo::Instance().Golds(), c.goldAfter);
    EXPECT_EQ(Owned(0), c.ownedAfter);
    EXPECT_EQ(w.CountCalls("umengOnEvent(random_U)"), 1);
    if (c.ownedAfter == 4 && c.goldAfter == 0) {
      EXPECT_EQ(MyGameInfo::Instance().currSkin(), 2);
    }
  }
}

TEST(ShopTest, ADrawKeepsToTheTabItStartedOnWhenThePlayerSwitchesTabs) {
  World w(PastTutorial([](MyGameInfo& info) { info.SetGolds(4000); }));
  Open(w);
  w.Click("ShopView/btnUnlock");
  ASSERT_TRUE(Shop(w).Drawing());
  w.Click("ShopView/tabPin");
  // The pin tab's own draw waits: the button does not react until the running draw ends.
  EXPECT_FALSE(w.Clickable("ShopView", "btnUnlock"));
  for (int f = 0; f < 240 && Shop(w).Drawing(); ++f) w.Frames(1);
  ASSERT_FALSE(Shop(w).Drawing());
  MyGameInfo& info = MyGameInfo::Instance();
  EXPECT_EQ(Owned(0), 2);
  EXPECT_EQ(Owned(1), 1);
  EXPECT_EQ(info.currPin(), 0);
  EXPECT_GE(info.currSkin(), 1);
  EXPECT_EQ(info.Golds(), 2000);
  // Still on the pin tab, with the pin items as they were.
  EXPECT_EQ(w.Page("ShopView", "type"), 1);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Shop(w).list->ItemAt(i)->Scale(), glm::vec2(1, 1)) << i;
  EXPECT_EQ(Icon(w, 1), "iconDefult");
}

}  // namespace
