#include "ui/my_panel_manager.h"

#include "platform/engine/fatal.h"
#include "platform/engine/log.h"
#include "platform/gui/root.h"

void MyPanelManager::AddPackage(const std::string& packName, std::function<void()> action) {
  if (packName.empty()) return;
  try {
    // Loading decodes every image of the package, so "all of its assets" are in at once.
    plat::gui::Root::Current().Packages().AddPackage(packName);
  } catch (const plat::DataError& e) {
    plat::Log("加载失败！");
    plat::Log(e.what());
    return;
  }
  if (action) action();
}

std::unique_ptr<plat::gui::GComponent> MyPanelManager::Create(const std::string& packName, const std::string& comName) const {
  auto& reg = plat::gui::Root::Current().Packages();
  auto* pkg = reg.GetById(packName);
  if (!pkg) pkg = reg.GetByName(packName);
  return pkg ? pkg->CreateComponent(comName) : nullptr;
}

void MyPanelManager::FitToRoot(plat::gui::GComponent& c) const {
  // Every object is drawn in one pass of the draw list already, so there is no batching switch
  // to turn on; the size relation keeps it as large as the root.
  plat::gui::Root::Current().AddSizeRelation(&c);
}

void MyPanelManager::CreatePanel(const std::string& packName, const std::string& comName, CreateCallback call, bool bAsync) {
  if (packName.empty() || comName.empty()) return;
  AddPackage(packName, [this, packName, comName, call, bAsync] {
    auto make = [this, packName, comName, call] {
      auto com = Create(packName, comName);
      if (!com) {
        plat::Log("UI package " + packName + " has no component " + comName);
        return;
      }
      OnCreatePanel(packName, call, std::move(com));
    };
    if (bAsync) plat::gui::Root::Current().CallLater(make);
    else make();
  });
}

void MyPanelManager::OnCreatePanel(const std::string& packName, const CreateCallback& call,
                                   std::unique_ptr<plat::gui::GComponent> mainView) {
  mainView->SetName(packName);
  FitToRoot(*mainView);
  if (call) call(std::move(mainView));
}

plat::gui::GComponent* MyPanelManager::CreateObj(const std::string& packName, const std::string& comName) {
  if (packName.empty() || comName.empty()) return nullptr;
  auto com = Create(packName, comName);
  if (!com) return nullptr;
  FitToRoot(*com);
  return plat::gui::Root::Current().AddChild(std::move(com));
}

void MyPanelManager::RemovePackage(const std::string& packageIdOrName) {
  plat::gui::Root::Current().Packages().RemovePackage(packageIdOrName);
}
