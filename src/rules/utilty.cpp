#include "rules/utilty.h"

int Utilty::Side(const glm::vec3& p, const glm::vec3& q, const glm::vec3& r) {
  // Kept in single precision and in this order (differences, products, then their difference)
  // so that every build rounds the same way; a board must not cross on one machine and not on
  // another. Each product is its own statement because, in the ISO language mode we build in,
  // compilers fuse a multiply and an add into one FMA only inside a single expression.
  const float qx = q.x - p.x;
  const float qy = q.y - p.y;
  const float rx = r.x - p.x;
  const float ry = r.y - p.y;
  const float left = qx * ry;
  const float right = qy * rx;
  const float cross = left - right;
  // NaN compares false and so lands on the negative side.
  return cross >= 0.0f ? 1 : -1;
}

bool Utilty::IsIntersection(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                            const glm::vec3& d) {
  if (Side(c, d, a) == Side(c, d, b)) return false;
  return Side(a, b, c) != Side(a, b, d);
}
