// Plane geometry for the board's crossing rule. A rope is judged by the straight segment from
// its head on the bar to its end on the floor, seen from the camera: only x and y count.
#pragma once

#include <glm/vec3.hpp>

class Utilty {
 public:
  // True when segment a-b crosses segment c-d in the x-y plane (z is ignored).
  //
  // The test is purely sign based: each end of one segment is classified against the line
  // through the other, with a point exactly on the line counted as the positive side. That makes
  // the degenerate cases fall out the way the board expects: collinear or zero-length segments
  // never cross, a T-junction counts only when the foot of the T sits on the negative side, and
  // no epsilon ever decides a board.
  static bool IsIntersection(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                             const glm::vec3& d);

 private:
  // +1 when r lies on or to the left of the directed line p->q, -1 otherwise (NaN included).
  static int Side(const glm::vec3& p, const glm::vec3& q, const glm::vec3& r);
};
