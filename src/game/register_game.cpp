/*
 * Connects the game module to the layers around it, both when a scene is loaded and while a level
 * is played. The factories add a component to the object they are given, and those with settings
 * then fill it from the load context. The links run the other way: the board and the progress
 * store call them, and they pass each report on to the level manager.
 */
#include "game/register_game.h"

#include "board/board_links.h"
#include "game/camera_manager.h"
#include "game/gang.h"
#include "game/hint.h"
#include "game/main_game.h"
#include "game/my_game_manager.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene_loader.h"
#include "player/my_game_info.h"

namespace {

plat::Component* MakeGang(plat::GameObject& go, plat::LoadContext& ctx) {
  auto* c = go.AddComponent<Gang>();
  c->gangs = ctx.ObjectList("gangs");
  // Keeps the address of an object the Gang does not own, so that object must outlive its use
  // here.
  c->startPoint = &ctx.ObjectField("startPoint");
  c->offset = ctx.Float("offset", c->offset);
  return c;
}

plat::Component* MakeCameraManager(plat::GameObject& go, plat::LoadContext& ctx) {
  auto* c = go.AddComponent<CameraManager>();
  c->skinPos = ctx.Vec3("skinPos", c->skinPos);
  c->skinRot = ctx.Vec3("skinRot", c->skinRot);
  c->pinPos = ctx.Vec3("pinPos", c->pinPos);
  c->pinRot = ctx.Vec3("pinRot", c->pinRot);
  return c;
}

// The level manager is reached through Instance() at each call, as a direct call would: the
// links outlive any one instance (tests build fresh ones).
void LinkLevelManager() {
  BoardLinks& board = TheBoardLinks();
  // Assigned rather than added, so linking again replaces the handler instead of reporting each
  // lift twice.
  board.endLifted = [] { MyGameManager::Instance().HintNext(); };
  board.ropeRemoved = [](int ropeId) { MyGameManager::Instance().RemoveRope(ropeId); };
  MyGameInfo::skinChanged = [](MyGameInfo::SkinKind kind) {
    // There is no default case: a new skin kind without a case here would change with no update on
    // the board.
    switch (kind) {
      case MyGameInfo::SkinKind::Rope: MyGameManager::Instance().UpdataSkin(); break;
      case MyGameInfo::SkinKind::Pin: MyGameManager::Instance().UpdataPin(); break;
      case MyGameInfo::SkinKind::Gang: MyGameManager::Instance().UpdataGang(); break;
    }
  };
}

}  // namespace

void RegisterGameModule() {
  RegisterMainGameComponent();
  plat::RegisterComponentType("Gang", MakeGang);
  plat::RegisterComponentType("Hint", [](plat::GameObject& go, plat::LoadContext&) -> plat::Component* {
    return go.AddComponent<Hint>();
  });
  plat::RegisterComponentType("CameraManager", MakeCameraManager);
  LinkLevelManager();
}
