// The bridge's one call into the window manager, kept apart so that the rest of the bridge
// does not depend on the UI.
#include "player/android_control.h"
#include "ui/ui_manager.h"

void ShowWindThroughUiManager(const std::string& name) { UiManager::Instance().ShowWind(name); }
