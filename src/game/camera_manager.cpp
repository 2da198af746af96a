#include "game/camera_manager.h"

#include <cmath>

#include "board/rope_handle_control.h"
#include "game/gang.h"
#include "game/my_game_manager.h"
#include "platform/engine/engine.h"
#include "platform/scene/camera.h"
#include "platform/scene/game_object.h"

void CameraManager::Start() {
  resized_ = plat::Engine::Current().OnScreenResized.Connect(this, &CameraManager::OnScreenResized);
  plat::Camera* cam = plat::Camera::Main();
  if (!cam) return;
  gamePos = cam->transform().Position();
  gameRot = cam->transform().EulerAngles();
}

// The close-ups are authored for a short-rope board; they follow the board so the item being
// chosen is in the picture on every level: the skin view rises with a long-rope bar, and the pin
// view turns to the rope end nearest its authored aim (on some boards no end rests there).
void CameraManager::SetSkinView() { Place(skinPos + glm::vec3(0, BarLift(), 0), skinRot, true); }
void CameraManager::SetPinView() { Place(pinPos + glm::vec3(NearestEndX() - pinPos.x, 0, 0), pinRot, true); }

void CameraManager::OnScreenResized(int, int) {
  if (barView_) SetBarView();
}

void CameraManager::SetBarView() {
  MyGameManager& gm = MyGameManager::Instance();
  plat::Camera* cam = plat::Camera::Main();
  if (!gm.gang || !cam) {
    SetSkinView();
    return;
  }
  // Back far enough that the whole bar and a margin fit the width of the screen, and a little
  // below it, so the bar sits in the upper half, above the shop's panel, with the heads under it.
  const glm::vec3 bar = gm.gang->transform().Position() + glm::vec3(0, 0.1f, 0);
  const float tanHalfV = std::tan(glm::radians(cam->fieldOfView) * 0.5f);
  const float tanHalfH = tanHalfV * cam->Aspect();
  const float distance = kBarViewHalfWidth / tanHalfH;
  Place(glm::vec3(bar.x, bar.y - 0.3f * distance * tanHalfV, bar.z - distance), skinRot, true);
  barView_ = true;
}

float CameraManager::BarLift() const {
  MyGameManager& gm = MyGameManager::Instance();
  if (!gm.gang) return 0;
  return gm.gang->transform().Position().y - kShortBarHeight;
}

float CameraManager::NearestEndX() const {
  RopeHandleControl* hc = MyGameManager::Instance().handleControl;
  float best = pinPos.x;
  float bestDistance = -1;
  if (!hc) return best;
  for (int id : MyGameManager::Instance().currRopes) {
    if (id < 0 || id >= static_cast<int>(hc->ends.size()) || !hc->ends[static_cast<std::size_t>(id)]) continue;
    const float x = hc->ends[static_cast<std::size_t>(id)]->transform().Position().x;
    if (bestDistance < 0 || std::abs(x - pinPos.x) < bestDistance) {
      best = x;
      bestDistance = std::abs(x - pinPos.x);
    }
  }
  return best;
}
void CameraManager::SetGameView() { Place(gamePos, gameRot, false); }

void CameraManager::Place(const glm::vec3& pos, const glm::vec3& rot, bool blockInput) {
  barView_ = false;
  if (plat::Camera* cam = plat::Camera::Main()) {
    cam->transform().SetPosition(pos);
    cam->transform().SetEulerAngles(rot);
  }
  if (RopeHandleControl* hc = MyGameManager::Instance().handleControl) hc->isMoving = blockInput;
}
