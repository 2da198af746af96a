// The result window after a won challenge: the reward and how many of the 14 challenges are won.
// Collecting pays the reward and returns to the normal level that was current before.
#pragma once

#include <memory>

#include "rules/level_rows.h"
#include "ui/ui_base.h"

class ChallengeWinView : public UiBase {
 public:
  std::shared_ptr<const ChallengeLevelsConfig> challengeLevelConfig;  // the challenge just won

  std::string WinName() const override { return "ChallengeWinView"; }
  std::string PanelName() const override { return "MainPanel"; }
  void OnInit() override;
  void OnShown() override;

  void OnGet();
};
