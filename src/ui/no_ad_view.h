// A one-button notice about advertising, opened by the host's no-ad callback.
#pragma once

#include "ui/ui_base.h"

class NoADView : public UiBase {
 public:
  std::string WinName() const override { return "NoADView"; }
  std::string PanelName() const override { return "MainPanel"; }
  bool IsDialog() const override { return true; }
  void OnInit() override;
  void OnShown() override;

 private:
  void OnSure();
};
