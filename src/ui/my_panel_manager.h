// A package and component utility of the framework: loads a package by resource path and makes
// full-screen components from it. No flow of the game uses it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "rules/singleton.h"
#include "platform/gui/gobject.h"

class MyPanelManager : public Singleton<MyPanelManager> {
 public:
  using CreateCallback = std::function<void(std::unique_ptr<plat::gui::GComponent>)>;

  // Loads the package at that resource path; logs "加载失败！" when it cannot be loaded.
  void AddPackage(const std::string& packName, std::function<void()> action = {});
  // Creates comName from the package, now or (bAsync) at the next UI update, and hands it to
  // `call`, which takes ownership (and adds it to the root if it wants it shown).
  void CreatePanel(const std::string& packName, const std::string& comName, CreateCallback call, bool bAsync);
  // Creates comName, sizes it to the root and adds it to the root; null when either name is
  // empty or the component cannot be created.
  plat::gui::GComponent* CreateObj(const std::string& packName, const std::string& comName);
  void RemovePackage(const std::string& packageIdOrName);

 protected:
  friend class Singleton<MyPanelManager>;
  MyPanelManager() = default;

 private:
  void OnCreatePanel(const std::string& packName, const CreateCallback& call, std::unique_ptr<plat::gui::GComponent> mainView);
  // A package may be asked for by resource path ("Lumo/MainPanel") or by name ("MainPanel").
  std::unique_ptr<plat::gui::GComponent> Create(const std::string& packName, const std::string& comName) const;
  void FitToRoot(plat::gui::GComponent& c) const;
};
