// The game's only panel: every window lives in the UI package "MainPanel".
#pragma once

#include "ui/panel_base.h"

class MainPanel : public PanelBase {
 public:
  std::string FirstWinName() const override { return "MainView"; }
  bool IsUnLoad() const override { return false; }
  std::string PackageName() const override { return "MainPanel"; }
  std::vector<std::string> AssetsGroup() const override { return {"Lumo/MainPanel"}; }
};
