// Screenshots of the shop, chest and gift windows in the real game (real assets, a fresh save in
// a temporary folder), through the desktop shell's screenshot mode:
//   screens_shop_shots OUT_DIR
// writes shop_rope.png, shop_draw.png, shop_pin.png, shop_bar.png, box_closed.png,
// box_opened.png, box_all.png, gift_offer.png and gift_granted.png.
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/desktop_shell.h"
#include "app/game_app.h"
#include "platform/gui/root.h"
#include "platform/runtime/runtime.h"
#include "player/my_game_info.h"
#include "ui/box_view.h"
#include "ui/ui_manager.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: screens_shop_shots OUT_DIR\n");
    return 2;
  }
  const fs::path out = argv[1];
  fs::create_directories(out);
  const fs::path data = fs::temp_directory_path() / ("snarlix_shots_" + std::to_string(::getpid()));
  snarlix_app::RegisterAllComponents();
  plat::RuntimeDef def;
  def.headless = false;
  def.dataDir = data.string();
  def.seed = 3;
  def.assetsDir = std::string(SNARLIX_SOURCE_DIR) + "/assets";
  int rc = 0;
  {
    plat::Runtime rt(def);
    MyGameInfo& info = MyGameInfo::Instance();
    info.SetCurrLevel(12);
    info.SetPlayerLevel(12);
    info.SetGolds(2600);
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
    frames(90);
    click("MainView/btnShop");
    shot("shop_rope.png", 30);
    click("ShopView/btnUnlock");
    shot("shop_draw.png", 20);
    frames(120);
    click("ShopView/tabPin");
    shot("shop_pin.png", 20);
    click("ShopView/tabBar");
    shot("shop_bar.png", 20);
    click("ShopView/btnClose");
    frames(10);

    info.SetKeys(1);
    UiManager::Instance().ShowWind("BoxView");
    shot("box_closed.png", 40);
    auto& box = static_cast<BoxView&>(*UiManager::Instance().GetWindow("BoxView"));
    click(("BoxView/btn" + std::to_string(box.CurBoxId() == 0 ? 2 : 1)).c_str());
    shot("box_opened.png", 12);
    frames(200);
    click("BoxView/btnGet");
    click(("BoxView/btn" + std::to_string(box.CurBoxId() + 1)).c_str());
    click("BoxView/btnGet");
    click(("BoxView/btn" + std::to_string(box.CurBoxId() == 2 ? 2 : 3)).c_str());
    shot("box_all.png", 30);
    click("BoxView/btnClose");
    frames(10);
    if (auto* win = UiManager::Instance().GetWindow("WinView")) win->HideImmediately();

    UiManager::Instance().ShowWind("GiftView");
    shot("gift_offer.png", 200);
    click("GiftView/btnGet");
    shot("gift_granted.png", 10);
  }
  std::error_code ec;
  fs::remove_all(data, ec);
  return rc;
}
