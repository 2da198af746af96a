// The level manager's one call into the window manager, kept apart so that builds without the
// window framework (the board's own tests) still link.
#include <string>

#if __has_include("ui/ui_manager.h")
#include "ui/ui_manager.h"

void ShowMainViewIfClosed() {
  if (!UiManager::Instance().IsOpenWindow("MainView")) UiManager::Instance().ShowWind("MainView");
}

#else
#include "platform/engine/log.h"

void ShowMainViewIfClosed() { plat::Log("MyGameManager: no window manager to show MainView"); }
#endif
