// Colliders for the ray cast. The object's tag is the collider's tag ("Handle" on floor points).
// Shapes follow the object's world transform (rotation and scale included).
#pragma once

#include <glm/glm.hpp>

#include "platform/scene/component.h"

namespace plat {

class Collider : public Component {
 public:
  glm::vec3 center{0.0f};
  // Distance along the ray to the first hit in front of its origin, or a negative value.
  virtual float Intersect(const glm::vec3& origin, const glm::vec3& dir) const = 0;
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  float Intersect(const glm::vec3& origin, const glm::vec3& dir) const override;
};

class BoxCollider : public Collider {
 public:
  glm::vec3 size{1.0f};
  float Intersect(const glm::vec3& origin, const glm::vec3& dir) const override;
};

}  // namespace plat
