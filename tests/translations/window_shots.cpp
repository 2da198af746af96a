// Screenshots of every window of the game in one language, in the real game (real assets, a
// fresh save in a temporary folder), through the desktop shell's screenshot mode; not a test:
//   window_shots OUT_DIR LANGUAGE [LEVEL [colour-safe]]
// writes start.png (the start page of LEVEL, 14 by default), play.png, challenge.png,
// challenge_play.png, challenge_win.png, win.png, fail.png, exit.png, noad.png, shop.png
// (the rope tab), shop_pin.png, shop_bar.png, box.png and gift.png into OUT_DIR.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/desktop_shell.h"
#include "app/game_app.h"
#include "platform/gui/root.h"
#include "platform/runtime/runtime.h"
#include "player/my_game_info.h"
#include "ui/ui_manager.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: window_shots OUT_DIR LANGUAGE [LEVEL]\n");
    return 2;
  }
  const fs::path out = argv[1];
  const int level = argc > 3 ? std::atoi(argv[3]) : 14;
  fs::create_directories(out);
  const fs::path data = fs::temp_directory_path() / ("snarlix_window_shots_" + std::to_string(::getpid()));
  snarlix_app::RegisterAllComponents();
  plat::RuntimeDef def;
  def.headless = false;
  def.dataDir = data.string();
  def.seed = 3;
  def.assetsDir = std::string(SNARLIX_SOURCE_DIR) + "/assets";
  def.engine.systemLanguage = argv[2];
  int rc = 0;
  {
    plat::Runtime rt(def);
    MyGameInfo& info = MyGameInfo::Instance();
    info.SetCurrLevel(level);
    info.SetPlayerLevel(level);
    info.SetGolds(2600);
    info.SetIsColourSafe(argc > 4 && std::string(argv[4]) == "colour-safe" ? 1 : 0);
    info.SetChallengeLevelState(1, 1);
    info.SetChallengeScore(1, "12");
    info.SetChallengeLevelState(2, -1);
    info.SetChallengeLevelState(3, 2);
    rt.LoadScene("scenes/board");
    auto frames = [&](int n) {
      for (int i = 0; i < n; ++i) rt.Frame(plat::Runtime::kFixedStep);
    };
    auto shot = [&](const char* name, long n = 2) {
      snarlix_app::DesktopOptions o;
      o.screenshot = (out / name).string();
      o.frames = n;
      if (snarlix_app::RunDesktop(rt, o) != 0) rc = 1;
    };
    auto click = [&](const char* path) {
      if (!rt.ui().ClickByPath(path)) {
        std::fprintf(stderr, "cannot click %s\n", path);
        rc = 1;
      }
    };
    auto window = [&](const char* name, const char* file, long n) {
      UiManager::Instance().ShowWind(name);
      shot(file, n);
      if (auto* w = UiManager::Instance().GetWindow(name); w && w->IsShowing()) w->HideImmediately();
      frames(2);
    };
    frames(60);
    shot("start.png", 30);
    click("MainView/btnChallenge");
    shot("challenge.png", 10);
    click("ChallengeView/list/2/btnChallenge");
    frames(10);
    click("MainView/btnStart");
    shot("challenge_play.png", 20);
    window("ChallengeWinView", "challenge_win.png", 10);
    window("FailView", "fail.png", 10);
    window("WinView", "win.png", 200);
    window("ExitView", "exit.png", 10);
    window("NoADView", "noad.png", 10);
    UiManager::Instance().ShowWind("ShopView");
    shot("shop.png", 30);
    click("ShopView/tabPin");
    shot("shop_pin.png", 20);
    click("ShopView/tabBar");
    shot("shop_bar.png", 20);
    click("ShopView/btnClose");
    frames(2);
    info.SetKeys(1);
    window("BoxView", "box.png", 40);
    window("GiftView", "gift.png", 200);
    window("MainView", "play.png", 10);
  }
  std::error_code ec;
  fs::remove_all(data, ec);
  return rc;
}
