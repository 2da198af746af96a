#include "ui/panel_manager.h"

#include "platform/engine/fatal.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/gui/root.h"
#include "ui/ui_base.h"
#include "ui/ui_class_registry.h"
#include "ui/ui_language.h"

PanelBase* PanelManager::GetPanel(const std::string& panelName) const {
  auto it = panelDict.find(panelName);
  return it == panelDict.end() ? nullptr : it->second.get();
}

std::unique_ptr<PanelBase> PanelManager::CreatePanel(const std::string& panelName) const {
  auto p = UiClassRegistry<PanelBase>::Create(panelName);
  if (!p) throw UiException("不存在" + panelName + "页面");
  return p;
}

void PanelManager::GoToPanel(const std::string& panelName, std::any param) {
  auto& root = plat::gui::Root::Current();
  root.SetTouchable(false);
  if (!GetPanel(panelName)) {
    std::unique_ptr<PanelBase> made;
    try {
      made = CreatePanel(panelName);
    } catch (...) {
      // Nothing changed, so the screen beneath keeps working.
      root.SetTouchable(true);
      throw;
    }
    made->PanelName = panelName;
    panelDict[panelName] = std::move(made);
  }
  if (CurrentScene) {
    if (panelName == CurrentScene->PackageName()) {
      plat::Log("当前场景和要到的目标场景重复" + panelName);
      root.SetTouchable(true);
      return;
    }
    CurrentScene->Leave();
    OldScenes.push(CurrentScene);
  }
  CurrentScene = GetPanel(panelName);
  CurrentScene->Enter();
  if (HasUiData(param)) CurrentScene->PanelData = std::move(param);
}

void PanelManager::OnInit() {
  auto& reg = plat::gui::Root::Current().Packages();
  ApplyUiTextLanguage();
  for (const auto& name : packges) {
    // Only "MainPanel" ships with this game; the other names are kept for the framework's sake,
    // so a package that is not there at all is skipped with a line. A broken one still stops.
    std::string path = "Lumo/" + name;
    if (!plat::ResolveResource(path + "/package.json") && !plat::ResolveResource(path, ".json")) {
      plat::Log("UI package " + path + " is not part of this game; skipped");
      continue;
    }
    reg.AddPackage(path);
  }
}

void PanelManager::OnDestroy() {
  for (auto& [name, panel] : panelDict) panel->OnDestroy();
}
