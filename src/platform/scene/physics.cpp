/*
 * Finds the nearest collider along a ray by asking every enabled collider on an active object for
 * its distance.
 */
#include "platform/scene/physics.h"

#include "platform/scene/collider.h"
#include "platform/scene/scene.h"

namespace plat {

std::optional<RaycastHit> Raycast(const Scene& scene, const Ray& ray, float maxDistance) {
  std::optional<RaycastHit> best;
  for (Collider* c : scene.FindObjectsOfType<Collider>()) {
    if (!c->Enabled()) continue;
    float d = c->Intersect(ray.origin, ray.direction);
    if (d < 0 || d > maxDistance) continue;
    // At equal distances the collider found first stays.
    if (!best || d < best->distance) best = RaycastHit{c, &c->gameObject(), ray.GetPoint(d), d};
  }
  return best;
}

}  // namespace plat
