// The one place where the progress store reaches the level manager: a new skin selection is
// re-applied to the board at once. Kept apart so that the store itself depends only on platform
// code and the level tables.
#include "player/my_game_info.h"

#if __has_include("game/my_game_manager.h")
#include "game/my_game_manager.h"
#define SNARLIX_HAVE_LEVEL_MANAGER 1
#endif

void MyGameInfo::NotifySkinChanged(SkinKind kind) {
#ifdef SNARLIX_HAVE_LEVEL_MANAGER
  switch (kind) {
    case SkinKind::Rope: MyGameManager::Instance().UpdataSkin(); break;
    case SkinKind::Pin: MyGameManager::Instance().UpdataPin(); break;
    case SkinKind::Gang: MyGameManager::Instance().UpdataGang(); break;
  }
#else
  // Builds without the level manager (it is not in the tree yet) have no board to re-skin.
  (void)kind;
#endif
}
