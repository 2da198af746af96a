// The one place where the progress store reaches the level manager: a new skin selection is
// re-applied to the board at once. Kept apart so that the rest of the store depends only on
// platform code and the level tables (and its tests can watch this hand-over).
#include "game/my_game_manager.h"
#include "player/my_game_info.h"

void MyGameInfo::NotifySkinChanged(SkinKind kind) {
  switch (kind) {
    case SkinKind::Rope: MyGameManager::Instance().UpdataSkin(); break;
    case SkinKind::Pin: MyGameManager::Instance().UpdataPin(); break;
    case SkinKind::Gang: MyGameManager::Instance().UpdataGang(); break;
  }
}
