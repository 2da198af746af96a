#include "platform/scene/collider.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/game_object.h"

namespace plat {

float SphereCollider::Intersect(const glm::vec3& origin, const glm::vec3& dir) const {
  const Transform& t = gameObject().transform();
  glm::vec3 c = t.TransformPoint(center);
  glm::vec3 s = glm::abs(t.LossyScale());
  float r = radius * std::max({s.x, s.y, s.z});
  glm::vec3 oc = origin - c;
  float b = glm::dot(oc, dir);
  float cc = glm::dot(oc, oc) - r * r;
  float disc = b * b - cc;
  if (disc < 0) return -1.0f;
  float sq = std::sqrt(disc);
  float d = -b - sq;
  if (d < 0) d = -b + sq;  // origin inside the sphere
  return d >= 0 ? d : -1.0f;
}

float BoxCollider::Intersect(const glm::vec3& origin, const glm::vec3& dir) const {
  // Slab test in the box's local space; distances scale back because the direction is mapped too.
  glm::mat4 inv = gameObject().transform().WorldToLocalMatrix();
  glm::vec3 o = glm::vec3(inv * glm::vec4(origin, 1.0f)) - center;
  glm::vec3 d = glm::vec3(inv * glm::vec4(dir, 0.0f));
  glm::vec3 h = size * 0.5f;
  float tmin = -1e30f, tmax = 1e30f;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(d[i]) < 1e-12f) {
      if (o[i] < -h[i] || o[i] > h[i]) return -1.0f;
      continue;
    }
    float t1 = (-h[i] - o[i]) / d[i], t2 = (h[i] - o[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return -1.0f;
  }
  float t = tmin >= 0 ? tmin : tmax;
  if (t < 0) return -1.0f;
  // t is in units of the mapped direction; convert back to world distance.
  glm::vec3 hitLocal = o + d * t + center;
  glm::vec3 hitWorld = gameObject().transform().TransformPoint(hitLocal);
  return glm::length(hitWorld - origin);
}

}  // namespace plat
