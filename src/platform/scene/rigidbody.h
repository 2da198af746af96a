// A kinematic rigid body: the handle controller moves rope ends through it. MovePosition places
// the body (and its object) at once; the rope solver reads the object's position every substep.
#pragma once

#include <glm/glm.hpp>

#include "platform/scene/component.h"
#include "platform/scene/game_object.h"

namespace plat {

class Rigidbody : public Component {
 public:
  bool isKinematic = true;

  glm::vec3 Position() const { return gameObject().transform().Position(); }
  void SetPosition(const glm::vec3& p) { gameObject().transform().SetPosition(p); }
  void MovePosition(const glm::vec3& p) { gameObject().transform().SetPosition(p); }
};

}  // namespace plat
