// The result window after a won normal level: shows the gold reward, offers three times the
// reward for a rewarded video, fills the box bar and opens the gift window over itself when the
// bar is full. The reward is paid when the player leaves, and leaving starts the next level.
#pragma once

#include "ui/ui_base.h"

class WinView : public UiBase {
 public:
  int golds = 0;  // the reward of the level just won

  std::string WinName() const override { return "WinView"; }
  std::string PanelName() const override { return "MainPanel"; }
  void OnInit() override;
  void OnShown() override;

  void OnGet();
  void OnGetThree();

 private:
  // Pays `reward` and hands the board back to the level manager for the next level.
  void Leave(int reward);
};
