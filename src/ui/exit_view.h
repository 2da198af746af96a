// The leave-the-game dialog, opened by the back key.
#pragma once

#include "ui/ui_base.h"

class ExitView : public UiBase {
 public:
  std::string WinName() const override { return "ExitView"; }
  std::string PanelName() const override { return "MainPanel"; }
  bool IsDialog() const override { return true; }
  void OnInit() override;

 private:
  static void OnYes();
  void OnNo();
};

// Leaves the game: tells the host, then ends the process's frame loop cleanly.
void QuitApplication();
