#include "board/rope_handle_control.h"

#include <algorithm>
#include <cmath>

#include "board/feedback.h"
#include "board/handle_pin.h"
#include "board/handle_point.h"
#include "board/board_links.h"
#include "board/head_row.h"
#include "platform/audio/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/input/input.h"
#include "platform/scene/game_object.h"
#include "platform/scene/physics.h"
#include "platform/scene/rigidbody.h"
#include "platform/scene/scene.h"

namespace {

constexpr float kLiftTime = 0.2f;
constexpr float kLandTime = 0.2f;
// A tap-move's travel takes 0.2 s per unit across, but every travel also drops from the lifted
// height onto its point. On a hop to the next point that drop is most of the path, and the eased
// start ran the end at twice the rope solver's speed cap (SolverDef::maxSpeed): it plucked its
// rope, and a wound pair still swinging apart at its contact test let go. So no travel is quicker
// than this (a hop's path at half the cap, on average); carries of two points or more keep their
// time.
constexpr float kTravelSecondsPerUnit = 0.2f;
constexpr float kShortestTravel = 0.33f;
const glm::vec3 kLift(0.0f, 0.6f, -1.0f);

HandlePoint* PointUnder(const std::optional<plat::RaycastHit>& hit) {
  if (!hit || !hit->object || !hit->object->CompareTag("Handle")) return nullptr;
  return hit->object->GetComponent<HandlePoint>();
}

}  // namespace

void RopeHandleControl::Update() {
  if (isMoving || inputHeld) return;
  plat::Input& in = plat::Input::Current();
  if (!plat::Camera::Main()) return;
  // A press on a button or any other touchable element of a window belongs to the window, as a
  // hold and a release there already do; a tap on "开始游戏" must not also lift the end below it.
  if (in.PointerPressed() && in.IsPointerOverUi()) return;
  // A free point pressed with nothing lifted ends the frame's input handling.
  if (in.PointerPressed() && !Press()) return;
  if (in.PointerHeld() && !Hold()) return;
  // A release in the frame whose press started an animation is treated like any release during
  // an animation: not seen. Handling it would land a tap-move twice, or leave a lift finishing
  // with the release already consumed and the controller blocked. A release on a window is the
  // window's too: a tap on a button while an end is lifted must not put the end down below it
  // (the end stays lifted until a tap on the board).
  if (in.PointerReleased() && currHandle && !isMoving && !in.IsPointerOverUi()) Release();
}

bool RopeHandleControl::Press() {
  plat::Input& in = plat::Input::Current();
  canDraw = false;
  ray = plat::Camera::Main()->ScreenPointToRay(in.PointerPosition());
  auto hit = plat::Raycast(scene(), ray);
  if (HandlePoint* p = PointUnder(hit)) {
    plat::GameObject& pointObj = p->gameObject();
    if (!p->handle) {
      if (!currHandle) return false;
      if (&pointObj == lastHit)
        MoveDown(&pointObj);
      else
        MoveTo(&pointObj);
    } else {
      plat::GameObject* end = p->handle;
      if (!currHandle) {
        if (auto* body = end->GetComponent<plat::Rigidbody>()) {
          currHandle = body;
          lastHit = &pointObj;
          p->handle = nullptr;
          OnLift.Invoke(PointIndex(&pointObj));
          MoveUp();
        }
      } else if (&currHandle->gameObject() == end) {
        MoveDown(&pointObj);
      }
      if (currHandle) TakeDragReference();
    }
  }
  buttonUp = false;
  return true;
}

void RopeHandleControl::TakeDragReference() {
  plat::Camera* cam = plat::Camera::Main();
  glm::vec2 pos = plat::Input::Current().PointerPosition();
  _vec3TargetScreenSpace = cam->WorldToScreenPoint(currHandle->Position());
  _vec3MouseScreenSpace = glm::vec3(pos.x, pos.y, _vec3TargetScreenSpace.z);
  _vec3Offset = currHandle->Position() - cam->ScreenToWorldPoint(_vec3MouseScreenSpace);
}

bool RopeHandleControl::Hold() {
  plat::Input& in = plat::Input::Current();
  if (in.IsPointerOverUi()) return false;
  if (!currHandle || !canDraw) return true;
  glm::vec2 pos = in.PointerPosition();
  _vec3MouseScreenSpace = glm::vec3(pos.x, pos.y, _vec3TargetScreenSpace.z);
  _vec3TargetWorldSpace = plat::Camera::Main()->ScreenToWorldPoint(_vec3MouseScreenSpace) + _vec3Offset;
  glm::vec3 cur = currHandle->Position();
  glm::vec3 goal(_vec3TargetWorldSpace.x, cur.y, cur.z);
  float f = plat::Engine::Current().DeltaTime() * moveSpeed;
  currHandle->MovePosition(cur + (goal - cur) * f);
  return true;
}

void RopeHandleControl::Release() {
  ray = plat::Camera::Main()->ScreenPointToRay(plat::Input::Current().PointerPosition());
  auto hit = plat::Raycast(scene(), ray);
  if (HandlePoint* p = PointUnder(hit)) {
    plat::GameObject* pointObj = &p->gameObject();
    if (!p->handle && pointObj != lastHit) {
      MoveDown(pointObj);
      OnMove.Invoke();
      buttonUp = true;
      return;
    }
    if (pointObj == lastHit) {
      buttonUp = true;
      return;
    }
    MoveDown(lastHit);
  } else if (hit) {
    MoveDown(lastHit);
  }
  buttonUp = true;
}

void RopeHandleControl::MoveUp() {
  canDraw = false;
  isMoving = true;
  motion = plat::Tweens().BodyPosition(*currHandle, currHandle->Position() + kLift, kLiftTime);
  motion->SetEase(plat::Ease::Linear)->OnComplete([this] {
    // Only a lift whose release has not been handled yet may follow the pointer; either way the
    // controller takes input again, so a lift can never leave it blocked.
    isMoving = false;
    canDraw = !buttonUp;
  });
  plat::PlayRequest sound;
  sound.item = "xuanz";
  sound.track = "music";
  plat::AudioPlayer::Current().Play(sound);
  if (auto& endLifted = TheBoardLinks().endLifted) endLifted();
  ShakeIfVibratorOn();
}

void RopeHandleControl::MoveTo(plat::GameObject* p) {
  glm::vec3 cur = currHandle->Position();
  glm::vec3 dest = p->transform().Position();
  if (cur.x == dest.x) {
    MoveDown(p);
    return;
  }
  isMoving = true;
  plat::GameObject* end = &currHandle->gameObject();
  const glm::vec3 across(dest.x, cur.y, cur.z);
  const float duration = std::max(std::abs(cur.x - dest.x) * kTravelSecondsPerUnit, kShortestTravel);
  motion = plat::Tweens().BodyPath(*currHandle, {across, dest}, duration);
  motion->OnComplete([this, end, p] { Landed(end, p, true); });
}

void RopeHandleControl::MoveDown(plat::GameObject* p) {
  if (!p || !currHandle) return;
  isMoving = true;
  plat::GameObject* end = &currHandle->gameObject();
  motion = plat::Tweens().Position(*end, p->transform().Position(), kLandTime);
  motion->SetEase(plat::Ease::Linear)->OnComplete([this, end, p] { Landed(end, p, false); });
}

void RopeHandleControl::Landed(plat::GameObject* end, plat::GameObject* p, bool moved) {
  lastLanding = PointIndex(p);
  OnDown.Invoke();
  if (moved) OnMove.Invoke();
  if (auto* hp = p->GetComponent<HandlePoint>()) hp->handle = end;
  currHandle = nullptr;
  isMoving = false;
  ShakeIfVibratorOn();
}

void RopeHandleControl::ChangePin(int id) {
  bool known = true;
  for (auto* e : ends)
    if (auto* hp = e ? e->GetComponent<HandlePin>() : nullptr) known = hp->ChangePin(id) && known;
  if (!known) plat::Log("RopeHandleControl: no pin skin " + std::to_string(id) + "; showing skin 0");
}

void RopeHandleControl::CheckHandle() {
  for (auto* p : points)
    if (auto* hp = p ? p->GetComponent<HandlePoint>() : nullptr) hp->CheckHandle();
}

void RopeHandleControl::CheckHandle2() {
  for (auto* p : points)
    if (auto* hp = p ? p->GetComponent<HandlePoint>() : nullptr) hp->CheckHandle2();
}

void RopeHandleControl::SetHeadPoints(int num) {
  auto pts = gang ? gang->GetPoints(num) : std::nullopt;
  pointsPos = pts ? std::move(*pts) : std::vector<glm::vec3>{};
}

void RopeHandleControl::StopMotion() {
  if (motion && motion->IsPlaying()) motion->Kill(false);
}

void RopeHandleControl::DropLift() {
  StopMotion();
  currHandle = nullptr;
  lastHit = nullptr;
  canDraw = false;
  buttonUp = false;
  isMoving = false;
}

plat::GameObject* RopeHandleControl::LiftedEnd() const { return currHandle ? &currHandle->gameObject() : nullptr; }

namespace {
int IndexIn(const std::vector<plat::GameObject*>& list, const plat::GameObject* o) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] == o) return static_cast<int>(i);
  return -1;
}
}  // namespace

int RopeHandleControl::PointIndex(const plat::GameObject* point) const { return IndexIn(points, point); }

int RopeHandleControl::RopeOfEnd(const plat::GameObject* end) const { return IndexIn(ends, end); }
