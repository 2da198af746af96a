// Turns the pointer into moves of rope ends: press an end's point to lift it, then tap a free
// point (the end travels there) or drag sideways and release over one (it drops there). Every
// landing raises OnDown; every landing on another point also raises OnMove.
//
// It also owns the board's lists that the rest of the game indexes by rope id (ends, heads) or by
// point index (points), and the bar positions of the level being played (pointsPos).
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/engine/event.h"
#include "platform/scene/camera.h"
#include "platform/scene/component.h"
#include "platform/tween/tween.h"

namespace plat {
class GameObject;
class Rigidbody;
}
class HeadRow;

class RopeHandleControl : public plat::Component {
 public:
  using HandleDown = std::function<void()>;

  plat::Event<> OnDown;  // an end landed on a point
  plat::Event<> OnMove;  // an end went to another point

  std::vector<plat::GameObject*> ends;    // by rope id; each has a Rigidbody and a HandlePin
  std::vector<plat::GameObject*> heads;   // by rope id; each has a Pin
  std::vector<plat::GameObject*> points;  // floor points, tagged "Handle", each with a HandlePoint
  float moveSpeed = 1.0f;
  HeadRow* gang = nullptr;              // the bar: where the heads sit
  std::vector<glm::vec3> pointsPos;       // bar positions of the current level, one per rope
  bool isMoving = false;
  // Board input is refused while set: a time challenge takes moves only while its clock runs.
  bool inputHeld = false;

  // For observers (the headless driver): an end was lifted from the point with this index.
  plat::Event<int> OnLift;

  int UpdateOrder() const override { return -50; }
  void Update() override;

  void ChangePin(int id);
  void CheckHandle();
  void CheckHandle2();
  void SetHeadPoints(int num);
  // Stops a running lift, travel or landing where it is, without its landing: a landing that
  // completed on a new board would record the end on a second point and test the new ropes for a
  // move that was never made there.
  void StopMotion();
  // Every level load: stops the motion and forgets the lifted end and the drag, so the next tap
  // on the new board is a first tap, as on a fresh start. A lift kept over the load would land an
  // end nobody lifted on the new board and leave its old point refusing ends.
  void DropLift();

  // An end animation (lift, travel or landing) is running.
  bool IsAnimating() const { return motion && motion->IsPlaying(); }
  // The latest end animation (it may have finished).
  const plat::TweenPtr& CurrentMotion() const { return motion; }
  // Index in points of the point the latest landing went to, or -1.
  int LastLandingPoint() const { return lastLanding; }
  // Index in points of the point the lifted end (or the one that just landed) was lifted from, or -1.
  int LiftPoint() const { return PointIndex(lastHit); }
  // The lifted end, or none.
  plat::GameObject* LiftedEnd() const;
  int PointIndex(const plat::GameObject* point) const;
  // The rope id of an end (its index in ends), or -1.
  int RopeOfEnd(const plat::GameObject* end) const;

 private:
  bool Press();  // false: the rest of the frame is skipped
  bool Hold();  // false: the pointer is over the UI, the rest of the frame is skipped
  void Release();
  void TakeDragReference();

  void MoveUp();
  void MoveTo(plat::GameObject* p);
  void MoveDown(plat::GameObject* p);
  void Landed(plat::GameObject* end, plat::GameObject* p, bool moved);

  plat::Ray ray{};
  plat::Rigidbody* currHandle = nullptr;
  bool canDraw = false;
  glm::vec3 _vec3TargetScreenSpace{0.0f};
  glm::vec3 _vec3TargetWorldSpace{0.0f};
  glm::vec3 _vec3MouseScreenSpace{0.0f};
  glm::vec3 _vec3Offset{0.0f};
  plat::GameObject* lastHit = nullptr;
  bool buttonUp = false;

  plat::TweenPtr motion;
  int lastLanding = -1;
};
