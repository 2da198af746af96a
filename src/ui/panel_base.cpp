/*
 * Loads a panel's packages, lets the panel check them, then opens its first window.
 */
#include "ui/panel_base.h"

#include "platform/gui/root.h"
#include "ui/ui_base.h"
#include "ui/ui_manager.h"

void PanelBase::Enter() {
  auto& root = plat::gui::Root::Current();
  for (const auto& path : AssetsGroup()) {
    if (!path.empty()) root.Packages().AddPackage(path);
  }
  CheckPackages();
  UiManager::Instance().ShowWind(FirstWinName());
  // Ends the touch block that PanelManager::GoToPanel set before the switch.
  root.SetTouchable(true);
}

void PanelBase::Leave() {
  if (!IsUnLoad()) return;
  auto& root = plat::gui::Root::Current();
  for (const auto& path : AssetsGroup()) {
    if (!path.empty()) root.Packages().RemovePackage(path);
  }
}

void PanelBase::SetData(std::any data) {
  // An empty value or a nullptr keeps the earlier PanelData.
  if (HasUiData(data)) PanelData = std::move(data);
}
