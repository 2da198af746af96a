// The result window after a lost challenge: retry the same challenge for a rewarded video, or
// give up and go back to the normal levels.
#pragma once

#include <memory>

#include "rules/level_rows.h"
#include "ui/ui_base.h"

class FailView : public UiBase {
 public:
  std::shared_ptr<const ChallengeLevelsConfig> challengeLevelConfig;  // the challenge just lost

  std::string WinName() const override { return "FailView"; }
  std::string PanelName() const override { return "MainPanel"; }
  void OnInit() override;
  void OnShown() override;

  void OnRestart();
  void OnGoOn();
};
