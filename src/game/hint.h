// The tutorial pointer of level 1: a pulsing arrow whose tip rests on what the player should
// touch next, the end to lift and then the point where it solves the board (the level manager
// decides which, see tutorial_guide.h). It stands a little in front of the board, towards the
// camera, so it is never hidden by a rope, and its tip lies on its target as the camera sees it.
#pragma once

#include <glm/vec3.hpp>

#include "platform/scene/component.h"
#include "platform/tween/tween.h"

namespace plat {
class GameObject;
}

class Hint : public plat::Component {
 public:
  // Points at an end (its top) and starts the pulse.
  void SetObj(plat::GameObject* ob);
  // Puts the tip on a world position.
  void PointAt(const glm::vec3& target);
  // Where the tip points now.
  const glm::vec3& Target() const { return target_; }

  // How far in front of its target, towards the camera, the pointer stands.
  static constexpr float kLift = 0.6f;
  // The top of an end, where the arrow touches it.
  static constexpr float kEndTop = 0.45f;

 private:
  plat::TweenPtr pulse;
  glm::vec3 target_{0.0f};
};
