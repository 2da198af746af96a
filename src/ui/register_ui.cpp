#include "ui/register_ui.h"

#include <any>

#include "platform/gui/screens.h"
#include "ui/panel_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_windows.h"

void RegisterUiModule() {
  RegisterUiWindows();
  plat::gui::Screens& s = plat::gui::ScreensLink();
  // Through Instance() at each call, as a direct call would: tests build fresh managers.
  s.showWindow = [](const std::string& name) { UiManager::Instance().ShowWind(name); };
  s.isWindowOpen = [](const std::string& name) { return UiManager::Instance().IsOpenWindow(name); };
  s.goToPanel = [](const std::string& name) { PanelManager::Instance().GoToPanel(name, std::any{}); };
}
