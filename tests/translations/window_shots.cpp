// Screenshots of every window of the game in one language, in the real game (real assets, a
// fresh save in a temporary folder), through the desktop shell's screenshot mode; not a test:
//   window_shots OUT_DIR LANGUAGE [LEVEL [colour-safe]]
// writes start.png (the start page of LEVEL, 14 by default), play.png, challenge.png,
// challenge_play.png, challenge_win.png, win.png, fail.png, exit.png, noad.png, shop.png
// (the rope tab), shop_pin.png, shop_bar.png, box.png and gift.png into OUT_DIR.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "player/my_game_info.h"
#include "tests/support/shot_session.h"
#include "ui/ui_manager.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: window_shots OUT_DIR LANGUAGE [LEVEL]\n");
    return 2;
  }
  const int level = argc > 3 ? std::atoi(argv[3]) : 14;
  shots::ShotSession s(argv[1], "window_shots", argv[2]);
  MyGameInfo& info = MyGameInfo::Instance();
  info.SetCurrLevel(level);
  info.SetPlayerLevel(level);
  info.SetGolds(2600);
  info.SetIsColourSafe(argc > 4 && std::string(argv[4]) == "colour-safe" ? 1 : 0);
  info.SetChallengeLevelState(1, 1);
  info.SetChallengeScore(1, "12");
  info.SetChallengeLevelState(2, -1);
  info.SetChallengeLevelState(3, 2);
  s.LoadBoard();
  auto window = [&](const char* name, const char* file, long n) {
    UiManager::Instance().ShowWind(name);
    s.Shot(file, n);
    if (auto* w = UiManager::Instance().GetWindow(name); w && w->IsShowing()) w->HideImmediately();
    s.Frames(2);
  };
  s.Frames(60);
  s.Shot("start.png", 30);
  s.Click("MainView/btnChallenge");
  s.Shot("challenge.png", 10);
  s.Click("ChallengeView/list/2/btnChallenge");
  s.Frames(10);
  s.Click("MainView/btnStart");
  s.Shot("challenge_play.png", 20);
  window("ChallengeWinView", "challenge_win.png", 10);
  window("FailView", "fail.png", 10);
  window("WinView", "win.png", 200);
  window("ExitView", "exit.png", 10);
  window("NoADView", "noad.png", 10);
  UiManager::Instance().ShowWind("ShopView");
  s.Shot("shop.png", 30);
  s.Click("ShopView/tabPin");
  s.Shot("shop_pin.png", 20);
  s.Click("ShopView/tabBar");
  s.Shot("shop_bar.png", 20);
  s.Click("ShopView/btnClose");
  s.Frames(2);
  info.SetKeys(1);
  window("BoxView", "box.png", 40);
  window("GiftView", "gift.png", 200);
  window("MainView", "play.png", 10);
  return s.Result();
}
