// The ray cast over the scene's colliders.
#pragma once

#include <optional>

#include "platform/scene/camera.h"

namespace plat {

class Collider;
class GameObject;
class Scene;

struct RaycastHit {
  Collider* collider = nullptr;
  GameObject* object = nullptr;
  glm::vec3 point{0.0f};
  float distance = 0.0f;
};

// The nearest hit of an active, enabled collider within maxDistance (unlimited by default).
std::optional<RaycastHit> Raycast(const Scene& scene, const Ray& ray, float maxDistance = 1e30f);

}  // namespace plat
