// The game's only panel: every window lives in the UI package "MainPanel".
#pragma once

#include "ui/panel_base.h"

class MainPanel : public PanelBase {
 public:
  std::string FirstWinName() const override { return "MainView"; }
  bool IsUnLoad() const override { return false; }
  std::string PackageName() const override { return "MainPanel"; }
  std::vector<std::string> AssetsGroup() const override { return {"Lumo/MainPanel"}; }
  // Every window of the game is built from a component of this package; one that is missing (a
  // lost or unreadable components/<Window>.json) stops the game at start with one line, instead
  // of a game without that window.
  void CheckPackages() const override;
};
