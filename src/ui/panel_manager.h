// Switches between panels by name. The game enters "MainPanel" once at start-up:
//   PanelManager::Instance().GoToPanel("MainPanel", nullptr);
#pragma once

#include <any>
#include <map>
#include <memory>
#include <queue>
#include <string>
#include <vector>

#include "rules/singleton.h"
#include "ui/panel_base.h"

class PanelManager : public Singleton<PanelManager> {
 public:
  std::map<std::string, std::unique_ptr<PanelBase>> panelDict;
  PanelBase* CurrentScene = nullptr;
  std::queue<PanelBase*> OldScenes;  // panels that were left, oldest first; nothing reads it
  std::vector<std::string> packges{"MainPanel", "LevelPanel", "LuckyPanel", "ShopPanel"};

  void GoToPanel(const std::string& panelName, std::any param);
  // A new panel of the class named panelName; throws UiException "不存在" + name + "页面".
  std::unique_ptr<PanelBase> CreatePanel(const std::string& panelName) const;
  // Loads "Lumo/" + each name of packges. No flow of the game calls it.
  void OnInit();
  virtual void OnDestroy();

 protected:
  friend class Singleton<PanelManager>;
  PanelManager() = default;

 private:
  PanelBase* GetPanel(const std::string& panelName) const;
};
