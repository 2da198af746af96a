// The level manager's one call into the window manager.
#include "ui/ui_manager.h"

void ShowMainViewIfClosed() {
  if (!UiManager::Instance().IsOpenWindow("MainView")) UiManager::Instance().ShowWind("MainView");
}
