// The shop: rope skins, pins and bars in three tabs. Owned items are put on with a tap; locked
// ones come from a 2000-gold random draw among the tab's locked items, or (one per tab) from a
// rewarded video; another video pays 800 gold. While the shop is open the camera shows the board
// close up, so a choice is seen at once.
#pragma once

#include <vector>

#include "ui/ui_base.h"

class ShopView : public UiBase {
 public:
  static constexpr int kDrawPrice = 2000;
  static constexpr int kVideoGold = 800;

  plat::gui::GList* list = nullptr;
  int currSelectedIndex = 0;  // tab: 0 rope skins, 1 pins, 2 bars
  std::vector<int> currLockList;

  std::string WinName() const override { return "ShopView"; }
  std::string PanelName() const override { return "MainPanel"; }
  void OnInit() override;
  void OnShown() override;
  void OnHide() override;

  // Whether a random draw is running (from the press of "btnUnlock" to the winner's unlock).
  bool Drawing() const { return drawTab_ >= 0; }

  void OnClose();
  void OnUnlock();
  void OnVideo();
  void OnChange();
  void OnClickItem(int index, plat::gui::GComponent* item);
  void OnItemRender(int index, plat::gui::GComponent* item);
  void Refresh();
  void OnVideoIcon(int index);
  void RandomUnlockSkin();
  static std::vector<int>& ListRandom(std::vector<int>& list);
  void MyTweenMove(int step);

 private:
  // The tab a draw started on: the winner belongs to that tab even if the player looks at
  // another one when it ends (-1: no draw running).
  int drawTab_ = -1;
};
