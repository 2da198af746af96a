#include "ui/ui_manager.h"

#include "platform/gui/root.h"
#include "ui/ui_class_registry.h"
#include "ui/ui_config.h"

namespace {

// The showing dialogs back on top, in the order they stood. A screen the game opens by itself
// while one is up (a win routed in the bar's second, the main window after a collect or a late
// skip video) goes under it: over it, the main window hid the question behind its level card and
// laid its start button across the dialog's buttons.
void RaiseDialogs() {
  std::vector<plat::gui::Window*> dialogs;
  for (plat::gui::Window* shown : plat::gui::Root::Current().Windows()) {
    auto* ui = dynamic_cast<UiBase*>(shown);
    if (ui && ui->IsShowing() && ui->IsDialog()) dialogs.push_back(ui);
  }
  for (plat::gui::Window* dialog : dialogs) dialog->BringToFront();
}

}  // namespace

void UiManager::Init() {
  auto& cfg = UiConfig::Instance();
  plat::gui::Root::Current().SetContentScaleFactor(cfg.DefaultResolutionX, cfg.DefaultResolutionY);
}

UiBase* UiManager::GetWindow(const std::string& uiName) const {
  for (const auto& [name, w] : _uIArray) {
    if (name == uiName) return w.get();
  }
  return nullptr;
}

std::unique_ptr<UiBase> UiManager::CreateWindow(const std::string& uiName) const {
  auto w = UiClassRegistry<UiBase>::Create(uiName);
  if (!w) throw UiException("不存在" + uiName + "页面");
  return w;
}

void UiManager::ShowWind(const std::string& winName) {
  UiBase* w = GetWindow(winName);
  if (!w) {
    auto made = CreateWindow(winName);
    w = made.get();
    w->SetName(w->WinName());
    _uIArray.emplace_back(w->WinName(), std::move(made));
  }
  w->Show();
  if (!w->IsDialog()) RaiseDialogs();
}

void UiManager::CloseWind(const std::string& winName) {
  UiBase* w = GetWindow(winName);
  if (!w) throw UiException("该页面不存在！");
  w->Hide();
}

bool UiManager::IsOpenWindow(const std::string& uiName) const {
  UiBase* w = GetWindow(uiName);
  return w && w->IsShowing();
}

bool UiManager::IsDialogOpen() const {
  for (const auto& [name, w] : _uIArray)
    if (w->IsDialog() && w->IsShowing()) return true;
  return false;
}

std::vector<std::string> UiManager::GetAllOpenWindows() const {
  std::vector<std::string> out;
  for (const auto& [name, w] : _uIArray) {
    if (IsOpenWindow(name)) out.push_back(name);
  }
  return out;
}
