// The chest and the gift windows through the real game: the win flow opens them, clicks by
// "Window/object", rewarded videos answered (or not) by the host as on Android.
#include <gtest/gtest.h>

#include <map>

#include "board/runtime_rope.h"
#include "game/my_game_manager.h"
#include "platform/gui/widgets.h"
#include "platform/scene/game_object.h"
#include "platform/scene/renderer.h"
#include "player/my_game_info.h"
#include "tests/screens_main/main_flow_world.h"
#include "ui/box_view.h"
#include "ui/gift_view.h"
#include "ui/ui_manager.h"

namespace {

using mainflow::World;

BoxView& Box(World& w) { return static_cast<BoxView&>(w.Window("BoxView")); }
GiftView& Gift(World& w) { return static_cast<GiftView&>(w.Window("GiftView")); }

std::string LoaderItem(World& w, const std::string& window, const std::string& name) {
  std::string url = w.Window(window).Loader(name).Url();
  return url.empty() ? "" : url.substr(url.rfind('/') + 1);
}
bool Shown(World& w, const std::string& window, const std::string& name) { return w.Obj(window, name).IsShownInTree(); }
std::string Wrapped(World& w, int n) {
  auto* target = w.Window("BoxView").Graph("holder" + std::to_string(n)).WrapTarget();
  return target ? target->Name() : "";
}
int OwnedGangs() {
  int n = 0;
  for (int id = 0; id <= 6; ++id) n += MyGameInfo::Instance().HaveGang(std::to_string(id));
  return n;
}
// A chest number that holds gold on this visit.
int GoldChest(World& w, int skip = 0) {
  for (int n = 1; n <= 3; ++n)
    if (n != Box(w).CurBoxId() + 1 && n != skip) return n;
  return 0;
}

void OpenBox(World& w, int keys = 1) {
  MyGameInfo::Instance().SetKeys(keys);
  UiManager::Instance().ShowWind("BoxView");
  ASSERT_TRUE(w.Showing("BoxView"));
  w.ClearEvents();
}

TEST(BoxTest, AFullKeyBarOpensTheChestAndAKeyOpensAGoldChest) {
  World w([](MyGameInfo& info) {
    info.SetKeyProgress(95);
    info.SetGolds(100);
  });
  w.WinBoard();
  // The key bar fills for a second before the win is routed.
  for (int f = 0; f < 120 && !w.Showing("BoxView"); ++f) w.Frames(1);
  ASSERT_TRUE(w.Showing("BoxView"));
  EXPECT_FALSE(w.Showing("WinView"));
  EXPECT_EQ(MyGameInfo::Instance().keys(), 1);
  for (int n = 1; n <= 3; ++n) {
    EXPECT_TRUE(w.Clickable("BoxView", "btn" + std::to_string(n)));
    EXPECT_FALSE(Shown(w, "BoxView", "imgOpen" + std::to_string(n)));
    EXPECT_EQ(Wrapped(w, n), "effect_baoxiangxx");
  }
  EXPECT_TRUE(Shown(w, "BoxView", "haveKey"));
  const int golds = MyGameInfo::Instance().Golds();
  w.ClearEvents();

  const int n = GoldChest(w);
  const std::string s = std::to_string(n);
  w.Click("BoxView/btn" + s);
  MyGameInfo& info = MyGameInfo::Instance();
  EXPECT_EQ(info.keys(), 0);
  const int prize = info.Golds() - golds;
  EXPECT_GE(prize, 50);
  EXPECT_LE(prize, 149);
  EXPECT_EQ(Box(w).AllGolds(), prize);
  EXPECT_EQ(w.Text("BoxView", "txt" + s), std::to_string(prize));
  EXPECT_EQ(LoaderItem(w, "BoxView", "loder" + s), "coins03");
  EXPECT_FALSE(Shown(w, "BoxView", "btn" + s));
  EXPECT_TRUE(Shown(w, "BoxView", "imgOpen" + s));
  EXPECT_TRUE(Shown(w, "BoxView", "imgGlow" + s));
  EXPECT_EQ(Wrapped(w, n), "effect_yan");
  EXPECT_TRUE(Shown(w, "BoxView", "addKeyGroup"));
  EXPECT_FALSE(Shown(w, "BoxView", "haveKey"));
  EXPECT_FALSE(Shown(w, "BoxView", "allGroup"));
  // "btnNo" comes back three seconds after the opening.
  EXPECT_FALSE(Shown(w, "BoxView", "btnNo"));
  w.Wait(2.9f);
  EXPECT_FALSE(Shown(w, "BoxView", "btnNo"));
  w.Wait(0.2f);
  EXPECT_TRUE(w.Clickable("BoxView", "btnNo"));
  EXPECT_TRUE(w.Calls().empty());

  w.Click("BoxView/btnNo");
  EXPECT_FALSE(w.Showing("BoxView"));
  EXPECT_TRUE(w.Showing("WinView"));
  EXPECT_EQ(info.Golds(), golds + prize);
}

TEST(BoxTest, AChestTappedWithoutAKeyOpensWhenTheKeyVideoCompletes) {
  World w([](MyGameInfo& info) { info.SetPlayerLevel(7); });
  OpenBox(w, 0);
  const int n = GoldChest(w);
  w.Click("BoxView/btn" + std::to_string(n));
  EXPECT_EQ(w.CountCalls("showRwAd(key_video)"), 1);
  EXPECT_EQ(w.CountCalls("umengOnEvent(key,7)"), 1);
  EXPECT_EQ(Box(w).OpenNum(), 0);
  // Closed: nothing opens, the chest is remembered.
  w.CloseVideo();
  EXPECT_EQ(Box(w).OpenNum(), 0);
  EXPECT_EQ(Box(w).VideoId(), n);
  // A key video from "btnGet" that completes opens the remembered chest.
  Box(w).OnGet();
  w.CompleteVideo();
  EXPECT_EQ(Box(w).OpenNum(), 1);
  EXPECT_EQ(Box(w).VideoId(), -1);
  EXPECT_FALSE(Shown(w, "BoxView", "btn" + std::to_string(n)));
  EXPECT_EQ(MyGameInfo::Instance().keys(), 0);
  EXPECT_EQ(w.CountCalls("umengOnEvent(key,7)"), 2);
}

TEST(BoxTest, AChestRememberedOnAnEarlierVisitIsNotPaidTwice) {
  World w;
  OpenBox(w, 0);
  const int n = GoldChest(w);
  w.Click("BoxView/btn" + std::to_string(n));
  w.CloseVideo();
  ASSERT_EQ(Box(w).VideoId(), n);
  w.Window("BoxView").HideImmediately();
  OpenBox(w, 1);
  const std::string s = std::to_string(n);
  Box(w).OnClick(n);  // opened with this visit's key
  const int golds = MyGameInfo::Instance().Golds();
  w.Click("BoxView/btnGet");
  w.CompleteVideo();
  EXPECT_EQ(Box(w).OpenNum(), 1);
  EXPECT_EQ(Box(w).VideoId(), -1);
  EXPECT_EQ(MyGameInfo::Instance().Golds(), golds);
  EXPECT_EQ(MyGameInfo::Instance().keys(), 1);  // the key waits for another chest
}

TEST(BoxTest, ThreeOpeningsGiveOneBarSkinAndTwoGoldsAndTheDoubleVideoPaysTheGoldAgain) {
  World w([](MyGameInfo& info) { info.SetGolds(0); });
  OpenBox(w);
  const int skinChest = Box(w).CurBoxId() + 1;
  const int first = GoldChest(w), second = GoldChest(w, first);
  w.Click("BoxView/btn" + std::to_string(first));
  w.Click("BoxView/btnGet");
  w.CompleteVideo();
  EXPECT_TRUE(Shown(w, "BoxView", "haveKey"));
  EXPECT_FALSE(Shown(w, "BoxView", "addKeyGroup"));
  EXPECT_EQ(MyGameInfo::Instance().keys(), 1);
  w.Click("BoxView/btn" + std::to_string(skinChest));
  EXPECT_EQ(OwnedGangs(), 2);
  std::string icon = LoaderItem(w, "BoxView", "loder" + std::to_string(skinChest));
  int won = -1;
  for (int id = 1; id <= 6; ++id)
    if (MyGameInfo::Instance().HaveGang(std::to_string(id))) won = id;
  EXPECT_EQ(icon, "gang_" + std::to_string(won + 1));
  EXPECT_EQ(MyGameInfo::Instance().currGang(), 0);  // owned, not put on
  EXPECT_FALSE(Shown(w, "BoxView", "txt" + std::to_string(skinChest)));
  w.Click("BoxView/btnGet");
  w.CompleteVideo();
  w.Click("BoxView/btn" + std::to_string(second));
  EXPECT_EQ(Box(w).OpenNum(), 3);
  EXPECT_TRUE(Shown(w, "BoxView", "allGroup"));
  const int visit = Box(w).AllGolds();
  EXPECT_EQ(MyGameInfo::Instance().Golds(), visit);
  EXPECT_GE(visit, 100);
  EXPECT_LE(visit, 298);

  w.Click("BoxView/btnDouble");
  EXPECT_EQ(w.CountCalls("showRwAd(box_fb_video)"), 1);
  w.CompleteVideo();
  EXPECT_EQ(MyGameInfo::Instance().Golds(), 2 * visit);
  EXPECT_FALSE(w.Showing("BoxView"));
  EXPECT_TRUE(w.Showing("WinView"));
}

TEST(BoxTest, WithEveryBarSkinOwnedTheSkinChestOpensEmpty) {
  World w([](MyGameInfo& info) {
    for (int id = 1; id <= 6; ++id) info.UnlockGang(std::to_string(id));
  });
  EXPECT_EQ(BoxView::GetRandomID(), 0);
  OpenBox(w);
  const int n = Box(w).CurBoxId() + 1;
  // As an earlier visit may have left it: the empty skin chest must not show that coin again.
  w.Window("BoxView").Loader("loder" + std::to_string(n)).SetUrl("ui://MainPanel/coins03");
  const int golds = MyGameInfo::Instance().Golds();
  w.Click("BoxView/btn" + std::to_string(n));
  EXPECT_EQ(LoaderItem(w, "BoxView", "loder" + std::to_string(n)), "");
  EXPECT_EQ(MyGameInfo::Instance().Golds(), golds);
  EXPECT_EQ(OwnedGangs(), 7);
  EXPECT_EQ(MyGameInfo::Instance().keys(), 0);
}

TEST(BoxTest, ALaterVisitClosesEveryChestAgainWithItsSparkle) {
  World w;
  OpenBox(w);
  w.Click("BoxView/btn1");
  EXPECT_EQ(Wrapped(w, 1), "effect_yan");
  w.Window("BoxView").HideImmediately();
  w.Wait(2.5f);  // the smoke went back to the pool
  OpenBox(w);
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(Wrapped(w, n), "effect_baoxiangxx") << n;
    EXPECT_TRUE(w.Clickable("BoxView", "btn" + std::to_string(n))) << n;
    EXPECT_FALSE(Shown(w, "BoxView", "loder" + std::to_string(n))) << n;
  }
  EXPECT_EQ(Box(w).OpenNum(), 0);
  EXPECT_EQ(Box(w).AllGolds(), 0);
  // The skin chest is drawn again on every show, each chest in turn.
  std::map<int, int> seen;
  for (int i = 0; i < 60; ++i) {
    w.Window("BoxView").HideImmediately();
    UiManager::Instance().ShowWind("BoxView");
    seen[Box(w).CurBoxId()]++;
  }
  EXPECT_EQ(seen.size(), 3u);
  for (auto [id, count] : seen) EXPECT_TRUE(id >= 0 && id <= 2 && count > 5) << id << " " << count;
}

TEST(GiftTest, AFullGiftBarOffersASkinThatTheVideoGrantsAndPutsOn) {
  World w([](MyGameInfo& info) {
    info.SetBoxProgress(95);
    // Only rope skin 2 and pin 3 are still to be had.
    for (const char* id : {"1", "3", "4"}) info.UnlockSkin(id);
    for (const char* id : {"1", "2", "4", "5"}) info.UnlockPin(id);
  });
  w.WinBoard();
  for (int f = 0; f < 120 && !w.Showing("GiftView"); ++f) w.Frames(1);
  ASSERT_TRUE(w.Showing("GiftView"));
  EXPECT_TRUE(w.Showing("WinView"));
  GiftView& gift = Gift(w);
  const std::string icon = LoaderItem(w, "GiftView", "loderGift");
  if (gift.IsSkin()) {
    EXPECT_EQ(gift.Id(), 2);
    EXPECT_EQ(icon, "rope_3");
  } else {
    EXPECT_EQ(gift.Id(), 3);
    EXPECT_EQ(icon, "pin_4");
  }
  EXPECT_TRUE(Shown(w, "GiftView", "groupGet"));
  EXPECT_FALSE(Shown(w, "GiftView", "groupGoOn"));
  EXPECT_FALSE(Shown(w, "GiftView", "btnNo"));
  w.Wait(3.1f);
  EXPECT_TRUE(w.Clickable("GiftView", "btnNo"));
  w.ClearEvents();

  // A closed video leaves the offer; a completed one grants and wears the skin.
  w.Click("GiftView/btnGet");
  EXPECT_EQ(w.CountCalls("showRwAd(skin_video)"), 1);
  w.CloseVideo();
  EXPECT_TRUE(Shown(w, "GiftView", "groupGet"));
  w.Click("GiftView/btnGet");
  w.CompleteVideo();
  MyGameInfo& info = MyGameInfo::Instance();
  EXPECT_TRUE(Shown(w, "GiftView", "groupGoOn"));
  EXPECT_FALSE(Shown(w, "GiftView", "groupGet"));
  if (gift.IsSkin()) {
    EXPECT_TRUE(info.HaveSkin("2"));
    EXPECT_EQ(info.currSkin(), 2);
    for (RuntimeRope* r : MyGameManager::Instance().ropes) {
      if (r && r->gameObject().ActiveInHierarchy()) {
        EXPECT_EQ(r->gameObject().GetComponent<plat::MeshRenderer>()->GetMaterial().look, "rope_braided");
      }
    }
  } else {
    EXPECT_TRUE(info.HavePin("3"));
    EXPECT_EQ(info.currPin(), 3);
  }

  w.ClearEvents();
  w.Click("GiftView/btnGoOn");
  EXPECT_FALSE(w.Showing("GiftView"));
  EXPECT_EQ(w.Calls(), (std::vector<std::string>{"showMessageAd(msg,0,0)", "hideBanner()"}));
}

TEST(GiftTest, TheOfferIsTheOneSkinLeftOrNothing) {
  World w([](MyGameInfo& info) {
    for (const char* id : {"1", "2", "3", "4"}) info.UnlockSkin(id);
    for (const char* id : {"1", "2", "4", "5"}) info.UnlockPin(id);
  });
  UiManager::Instance().ShowWind("GiftView");
  EXPECT_TRUE(w.Showing("GiftView"));
  EXPECT_FALSE(Gift(w).IsSkin());
  EXPECT_EQ(Gift(w).Id(), 3);
  EXPECT_EQ(LoaderItem(w, "GiftView", "loderGift"), "pin_4");
  w.Click("GiftView/btnGet");
  w.CompleteVideo();
  EXPECT_EQ(MyGameInfo::Instance().currPin(), 3);
  w.Click("GiftView/btnGoOn");

  // Nothing left to give: the window goes at once, without an advertisement.
  w.ClearEvents();
  EXPECT_EQ(GiftView::GetRandomID(), 0);
  UiManager::Instance().ShowWind("GiftView");
  EXPECT_FALSE(w.Showing("GiftView"));
  EXPECT_TRUE(w.Calls().empty());
}

}  // namespace
