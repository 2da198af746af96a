// The game's services are single instances that live for the whole process; tests that start the
// game more than once drop them between starts so each start builds fresh ones.
#pragma once

#include "game/my_game_manager.h"
#include "player/ad_control.h"
#include "player/android_control.h"
#include "player/language_manager.h"
#include "player/my_game_info.h"
#include "ui/my_panel_manager.h"
#include "ui/panel_manager.h"
#include "ui/ui_manager.h"

namespace testsupport {

inline void ResetGameServices() {
  UiManager::ResetInstanceForTests();
  PanelManager::ResetInstanceForTests();
  MyPanelManager::ResetInstanceForTests();
  MyGameManager::ResetInstanceForTests();
  MyGameInfo::ResetInstanceForTests();
  AdControl::ResetInstanceForTests();
  AndroidControl::ResetInstanceForTests();
  LanguageManager::ResetInstanceForTests();
}

}  // namespace testsupport
