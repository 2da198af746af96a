// Screenshots of the shop, chest and gift windows in the real game (real assets, a fresh save in
// a temporary folder), through the desktop shell's screenshot mode:
//   screens_shop_shots OUT_DIR
// writes shop_rope.png, shop_draw.png, shop_pin.png, shop_bar.png, box_closed.png,
// box_opened.png, box_all.png, gift_offer.png and gift_granted.png.
#include <cstdio>
#include <string>

#include "player/my_game_info.h"
#include "tests/support/shot_session.h"
#include "ui/box_view.h"
#include "ui/ui_manager.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: screens_shop_shots OUT_DIR\n");
    return 2;
  }
  shots::ShotSession s(argv[1], "shots");
  MyGameInfo& info = MyGameInfo::Instance();
  info.SetCurrLevel(12);
  info.SetPlayerLevel(12);
  info.SetGolds(2600);
  s.LoadBoard();
  s.Frames(90);
  s.Click("MainView/btnShop");
  s.Shot("shop_rope.png", 30);
  s.Click("ShopView/btnUnlock");
  s.Shot("shop_draw.png", 20);
  s.Frames(120);
  s.Click("ShopView/tabPin");
  s.Shot("shop_pin.png", 20);
  s.Click("ShopView/tabBar");
  s.Shot("shop_bar.png", 20);
  s.Click("ShopView/btnClose");
  s.Frames(10);

  info.SetKeys(1);
  UiManager::Instance().ShowWind("BoxView");
  s.Shot("box_closed.png", 40);
  auto& box = static_cast<BoxView&>(*UiManager::Instance().GetWindow("BoxView"));
  s.Click("BoxView/btn" + std::to_string(box.CurBoxId() == 0 ? 2 : 1));
  s.Shot("box_opened.png", 12);
  s.Frames(200);
  s.Click("BoxView/btnGet");
  s.Click("BoxView/btn" + std::to_string(box.CurBoxId() + 1));
  s.Click("BoxView/btnGet");
  s.Click("BoxView/btn" + std::to_string(box.CurBoxId() == 2 ? 2 : 3));
  s.Shot("box_all.png", 30);
  s.Click("BoxView/btnClose");
  s.Frames(10);
  if (auto* win = UiManager::Instance().GetWindow("WinView")) win->HideImmediately();

  UiManager::Instance().ShowWind("GiftView");
  s.Shot("gift_offer.png", 200);
  s.Click("GiftView/btnGet");
  s.Shot("gift_granted.png", 10);
  return s.Result();
}
