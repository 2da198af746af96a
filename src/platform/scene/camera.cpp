/*
 * Converts between world space and screen pixels for a perspective camera, reading the object's
 * transform and the engine's screen size afresh on every call. World points go through the view
 * and projection matrices; the way back builds a ray straight from the field of view and aspect,
 * with no matrix inverse. Both directions must therefore keep using the same angle, aspect and
 * bottom-left pixel origin, or picking drifts from what is projected.
 */
#include "platform/scene/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace plat {

Camera* Camera::Main() {
  if (!Scene::HasCurrent()) return nullptr;
  return Scene::Current().FindObjectOfType<Camera>(
      [](const Camera& c) { return c.Enabled() && c.gameObject().CompareTag("MainCamera"); });
}

float Camera::Aspect() const {
  const Engine& e = Engine::Current();
  // A zero height, which would divide by zero, counts as a square screen.
  return e.ScreenHeight() > 0 ? static_cast<float>(e.ScreenWidth()) / static_cast<float>(e.ScreenHeight()) : 1.0f;
}

glm::mat4 Camera::ViewMatrix() const {
  // Eye space of OpenGL looks down -z; our camera looks along +z with +x to the right, so the
  // eye's z axis is the camera's backward direction.
  const Transform& t = gameObject().transform();
  glm::vec3 r = t.Right(), u = t.Up(), f = t.Forward(), p = t.Position();
  glm::mat4 v(1.0f);
  // glm indexes column first, so r, u and -f form the rows: the transpose undoes the rotation,
  // which holds only while the axes are orthonormal. The dot products move the eye to the origin.
  v[0][0] = r.x; v[1][0] = r.y; v[2][0] = r.z; v[3][0] = -glm::dot(r, p);
  v[0][1] = u.x; v[1][1] = u.y; v[2][1] = u.z; v[3][1] = -glm::dot(u, p);
  v[0][2] = -f.x; v[1][2] = -f.y; v[2][2] = -f.z; v[3][2] = glm::dot(f, p);
  return v;
}

glm::mat4 Camera::ProjectionMatrix() const {
  return glm::perspective(glm::radians(fieldOfView), Aspect(), nearClip, farClip);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  const Engine& e = Engine::Current();
  glm::vec4 clip = ProjectionMatrix() * ViewMatrix() * glm::vec4(world, 1.0f);
  const Transform& t = gameObject().transform();
  float depth = glm::dot(world - t.Position(), t.Forward());
  // w is zero for points in the camera's own plane, where the divide below has no result. Points
  // behind the camera do pass, mirrored, so a caller must check that z is positive.
  if (std::abs(clip.w) < 1e-12f) return {0, 0, depth};
  glm::vec3 ndc = glm::vec3(clip) / clip.w;
  return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(e.ScreenWidth()),
          (ndc.y * 0.5f + 0.5f) * static_cast<float>(e.ScreenHeight()), depth};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
  Ray r = ScreenPointToRay({screen.x, screen.y});
  const Transform& t = gameObject().transform();
  float cosA = glm::dot(r.direction, t.Forward());
  // screen.z is measured along the forward axis, not along the slanted ray: with cosA 0.8, a depth
  // of 4 needs 5 units of ray.
  return t.Position() + r.direction * (screen.z / cosA);
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
  const Engine& e = Engine::Current();
  float nx = screen.x / static_cast<float>(e.ScreenWidth()) * 2.0f - 1.0f;
  float ny = screen.y / static_cast<float>(e.ScreenHeight()) * 2.0f - 1.0f;
  // Half the view's height at distance 1: at 60 degrees about 0.577, so the top edge (ny = 1)
  // tilts the ray by 0.577 up per unit forward.
  float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
  const Transform& t = gameObject().transform();
  glm::vec3 dir = t.Forward() + t.Right() * (nx * tanHalf * Aspect()) + t.Up() * (ny * tanHalf);
  return {t.Position(), glm::normalize(dir)};
}

}  // namespace plat
