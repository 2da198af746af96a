// The board readable before the start: on the start page of every level and every challenge of
// the real tables, nothing a window draws lies over the bar or the rope heads.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include "game/my_game_manager.h"
#include "platform/gui/gobject.h"
#include "platform/gui/root.h"
#include "platform/gui/widgets.h"
#include "platform/scene/camera.h"
#include "player/my_game_info.h"
#include "app/game_app.h"
#include "platform/runtime/runtime.h"
#include "board/rope_handle_control.h"
#include "tests/support/game_services.h"
#include "ui/start_page_layout.h"
#include "ui/ui_base.h"
#include "ui/ui_manager.h"

namespace {

using plat::gui::GObject;
using plat::gui::Rect;

bool Overlaps(const Rect& a, const Rect& b) {
  const Rect i = a.Intersect(b);
  return i.w > 0.5f && i.h > 0.5f;
}

// Objects that draw something, shown on screen, over the given box: "Window/path".
void CoveringObjects(GObject& o, const std::string& path, const Rect& box, std::vector<std::string>& out) {
  if (!o.IsShownInTree() || o.Alpha() <= 0.01f) return;
  const bool draws = (o.AsTextField() && !o.AsTextField()->Text().empty()) || o.Kind() == plat::gui::ObjectKind::Image ||
                     o.Kind() == plat::gui::ObjectKind::Button || o.Kind() == plat::gui::ObjectKind::Progress ||
                     (o.AsLoader() && (o.AsLoader()->ShownImage() || o.AsLoader()->ShownComponent()));
  // The top shade only tints the sky under the HUD a little; it hides nothing.
  if (draws && o.Name() != "topShade" && Overlaps(RootRect(o), box)) out.push_back(path);
  if (auto* c = o.AsCom()) {
    for (auto& ch : c->Children()) CoveringObjects(*ch, path + "/" + ch->Name(), box, out);
  }
}

std::vector<std::string> WhatCoversTheBar() {
  auto bar = BarAndHeadsRect();
  if (!bar) return {"no bar on screen"};
  std::vector<std::string> out;
  for (auto* w : plat::gui::Root::Current().Windows()) {
    if (!w->IsShowing() || !w->ContentPane()) continue;
    for (auto& ch : w->ContentPane()->Children()) CoveringObjects(*ch, w->Name() + "/" + ch->Name(), *bar, out);
  }
  return out;
}

// The whole game on the real assets and level tables, headless, with a fresh save.
struct Game {
  std::filesystem::path data = std::filesystem::temp_directory_path() / ("snarlix_start_page_" + std::to_string(::getpid()));
  std::unique_ptr<plat::Runtime> rt;

  explicit Game(int level, int screenW = 750, int screenH = 1334) {
    testsupport::ResetGameServices();
    snarlix_app::RegisterAllComponents();
    std::filesystem::remove_all(data);
    plat::RuntimeDef def;
    def.headless = true;
    def.dataDir = data.string();
    def.seed = 5;
    def.assetsDir = std::string(SNARLIX_SOURCE_DIR) + "/assets";
    rt = std::make_unique<plat::Runtime>(def);
    rt->engine().SetScreenSize(screenW, screenH);
    MyGameInfo::Instance().SetCurrLevel(level);
    MyGameInfo::Instance().SetPlayerLevel(level);
    rt->LoadScene("scenes/board");
    Frames(3);
  }
  ~Game() {
    rt->tweens().KillAll();
    testsupport::ResetGameServices();
    rt.reset();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt->Frame(plat::Runtime::kFixedStep);
  }
  // The board `load` sets up, on a freshly opened main window: its start page.
  void OpenStartPage(const std::function<void()>& load) {
    if (auto* m = UiManager::Instance().GetWindow("MainView"); m && m->IsShowing()) m->HideImmediately();
    load();
    if (!UiManager::Instance().IsOpenWindow("MainView")) UiManager::Instance().ShowWind("MainView");
    Frames(2);
  }
};

TEST(StartPageTest, TheBarAndTheHeadsAreNeverUnderAWindow) {
  Game w(2);
  MyGameManager& gm = MyGameManager::Instance();
  MyGameInfo& info = MyGameInfo::Instance();
  int longLevels = 0;
  for (int level = 2; level <= info.maxLevel; ++level) {
    w.OpenStartPage([&] {
      info.SetCurrLevel(level);
      gm.LoadLevel(level);
    });
    auto& main = *UiManager::Instance().GetWindow("MainView");
    ASSERT_EQ(main.Ctrl("start").SelectedIndex(), 1) << "level " << level << " shows its start page";
    longLevels += info.GetLevelConfig(level)->type() == 1;
    for (const auto& o : WhatCoversTheBar()) ADD_FAILURE() << "level " << level << ": " << o << " covers the bar or heads";
  }
  // However the levels are generated, a good share of them has long ropes.
  EXPECT_GT(longLevels, 15) << "the long-rope levels, where the card used to cover the bar, were checked";
  for (int challenge = 1; challenge <= 14; ++challenge) {
    w.OpenStartPage([&] { gm.LoadChallengeLevel(challenge); });
    for (const auto& o : WhatCoversTheBar()) ADD_FAILURE() << "challenge " << challenge << ": " << o << " covers the bar or heads";
  }
}

TEST(StartPageTest, ShortRopeLevelsKeepTheCardAsAuthored) {
  Game w(3);  // a short-rope level: the bar sits low, far under the card
  auto& main = *UiManager::Instance().GetWindow("MainView");
  EXPECT_EQ(main.Obj("pathPanel").Scale(), glm::vec2(1, 1));
  EXPECT_EQ(main.Obj("pathPanel").Position(), glm::vec2(20, 150));
  EXPECT_EQ(main.Obj("listChallengeItem").Position(), glm::vec2(35, 204));
}

// What the start page looks like on a screen: the camera's view and the card's place and size.
struct StartPageFit {
  float fieldOfView;
  glm::vec2 cardPosition, cardScale, pathPosition;
  bool operator==(const StartPageFit&) const = default;
};

StartPageFit FitShown() {
  auto& main = *UiManager::Instance().GetWindow("MainView");
  return {plat::Camera::Main()->fieldOfView, main.Obj("pathPanel").Position(), main.Obj("pathPanel").Scale(),
          main.Obj("listChallengeItem").Position()};
}

int FirstLongRopeLevel() {
  MyGameInfo& info = MyGameInfo::Instance();
  int level = 2;
  while (level < info.maxLevel && info.GetLevelConfig(level)->type() != 1) ++level;
  return level;
}

// A resized window (or a turned phone) leaves the start page as a start on that screen shows it:
// the camera fits the board to the new proportions and the card is fitted to where the bar is now.
TEST(StartPageTest, AResizedScreenShowsTheStartPageAsAStartOnItDoes) {
  struct Screen {
    int w, h;
  };
  for (Screen s : {Screen{750, 2000}, Screen{1080, 2400}, Screen{1334, 750}, Screen{375, 667}}) {
    StartPageFit started{}, resized{};
    int level = 0;
    {
      Game w(2, s.w, s.h);
      level = FirstLongRopeLevel();
      ASSERT_EQ(MyGameInfo::Instance().GetLevelConfig(level)->type(), 1) << "a long-rope level, where the card sits near the bar";
      w.OpenStartPage([&] {
        MyGameInfo::Instance().SetCurrLevel(level);
        MyGameManager::Instance().LoadLevel(level);
      });
      started = FitShown();
    }
    {
      Game w(2);
      w.OpenStartPage([&] {
        MyGameInfo::Instance().SetCurrLevel(level);
        MyGameManager::Instance().LoadLevel(level);
      });
      w.rt->engine().SetScreenSize(s.w, s.h);
      w.Frames(1);
      resized = FitShown();
    }
    EXPECT_EQ(resized.fieldOfView, started.fieldOfView) << s.w << " x " << s.h;
    EXPECT_EQ(resized.cardScale, started.cardScale) << s.w << " x " << s.h;
    EXPECT_EQ(resized.cardPosition, started.cardPosition) << s.w << " x " << s.h;
    EXPECT_EQ(resized.pathPosition, started.pathPosition) << s.w << " x " << s.h;
  }
}

// The picture above the shop's panel (its ribbon is the highest part), in UI root units.
Rect AboveTheShopPanel() {
  auto& shop = *UiManager::Instance().GetWindow("ShopView");
  return {0, 0, 750, RootRect(shop.Obj("ribbon")).y};
}

bool Inside(const Rect& item, const Rect& area) {
  return item.x >= area.x && item.y >= area.y && item.x + item.w <= area.x + area.w && item.y + item.h <= area.y + area.h;
}

TEST(ShopCloseUpTest, TheBarTabShowsTheBarAndThePinTabAPinOnEveryLevel) {
  Game w(2);
  MyGameManager& gm = MyGameManager::Instance();
  MyGameInfo& info = MyGameInfo::Instance();
  auto click = [&](const char* path) { ASSERT_TRUE(w.rt->ui().ClickByPath(path)) << path; };
  for (int level = 2; level <= info.maxLevel; ++level) {
    w.OpenStartPage([&] {
      info.SetCurrLevel(level);
      gm.LoadLevel(level);
    });
    click("MainView/btnShop");
    w.Frames(1);
    const Rect area = AboveTheShopPanel();
    click("ShopView/tabBar");
    w.Frames(1);
    auto bar = BarAndHeadsRect();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(Inside(*bar, area)) << "level " << level << ": the bar at y " << bar->y << ".." << bar->y + bar->h
                                    << " outside the picture above the panel (to " << area.h << ")";
    click("ShopView/tabPin");
    w.Frames(1);
    int shown = 0;
    for (int id : gm.currRopes) {
      auto r = DrawnRect(*gm.handleControl->ends[static_cast<std::size_t>(id)]);
      shown += r && Inside(*r, area);
    }
    EXPECT_GE(shown, 1) << "level " << level << ": no whole pin in the pin close-up";
    click("ShopView/btnClose");
    w.Frames(1);
  }
}

}  // namespace
