// A perspective camera on a scene object. It looks along its object's +z with +y up; screen
// positions are in pixels with the origin at the bottom-left, and a screen point's z is the
// distance in front of the camera along its forward axis.
#pragma once

#include <glm/glm.hpp>

#include "platform/scene/component.h"

namespace plat {

struct Ray {
  glm::vec3 origin;
  glm::vec3 direction;  // unit length
  glm::vec3 GetPoint(float d) const { return origin + direction * d; }
};

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  glm::vec4 backgroundColor{0.55f, 0.78f, 0.93f, 1.0f};

  // The first active camera whose object is tagged "MainCamera".
  static Camera* Main();

  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
  Ray ScreenPointToRay(const glm::vec2& screen) const;

  // For the renderer: OpenGL eye space (looking down -z) and clip space.
  glm::mat4 ViewMatrix() const;
  glm::mat4 ProjectionMatrix() const;  // aspect from the engine's screen size
  float Aspect() const;
};

}  // namespace plat
