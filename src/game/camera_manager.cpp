#include "game/camera_manager.h"

#include "board/rope_handle_control.h"
#include "game/my_game_manager.h"
#include "platform/scene/camera.h"
#include "platform/scene/game_object.h"

void CameraManager::Start() {
  plat::Camera* cam = plat::Camera::Main();
  if (!cam) return;
  gamePos = cam->transform().Position();
  gameRot = cam->transform().EulerAngles();
}

void CameraManager::SetSkinView() { Place(skinPos, skinRot, true); }
void CameraManager::SetPinView() { Place(pinPos, pinRot, true); }
void CameraManager::SetGameView() { Place(gamePos, gameRot, false); }

void CameraManager::Place(const glm::vec3& pos, const glm::vec3& rot, bool blockInput) {
  if (plat::Camera* cam = plat::Camera::Main()) {
    cam->transform().SetPosition(pos);
    cam->transform().SetEulerAngles(rot);
  }
  if (RopeHandleControl* hc = MyGameManager::Instance().handleControl) hc->isMoving = blockInput;
}
