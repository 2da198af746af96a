// The gift window, opened over the win window when the gift bar is full: offers one rope or pin
// skin the player lacks; a rewarded video unlocks it and puts it on at once. Leaving shows the
// message ad and hides the banner.
#pragma once

#include "ui/ui_base.h"

class GiftView : public UiBase {
 public:
  std::string WinName() const override { return "GiftView"; }
  std::string PanelName() const override { return "MainPanel"; }
  void OnInit() override;
  void OnShown() override;
  void OnHide() override;

  void OnGet();
  void OnGoOn();
  // An unowned skin as a gift code: rope skin j is j * 10, pin skin i is i * 100; 0 = none left.
  static int GetRandomID();

  int Id() const { return id; }
  bool IsSkin() const { return isSkin; }

 private:
  int id = 0;
  bool isSkin = false;
};
