/*
 * Builds the ropes the tests play with and steps them. Control points are resampled into evenly
 * spaced particles, wrapped in a blueprint and given to an actor below the board's one solver
 * object, with an attachment at each end. The solver object must exist before the first rope,
 * which is why the constructor makes it. Particle order runs from the floor end to the head
 * throughout, and the groups and attachments rely on that.
 */
#include "tests/rope/rope_board.h"

#include <algorithm>
#include <string>

using namespace plat;

namespace ropetest {

// Needs at least one control point. The spacing is measured along the polyline, across its
// corners.
std::vector<glm::vec3> Resample(const std::vector<glm::vec3>& ctrl, float spacing) {
  std::vector<glm::vec3> out{ctrl.front()};
  float carried = 0.0f;
  for (std::size_t i = 1; i < ctrl.size(); ++i) {
    glm::vec3 a = ctrl[i - 1], b = ctrl[i];
    float len = glm::length(b - a);
    float at = spacing - carried;
    while (at <= len) {
      out.push_back(a + (b - a) * (at / len));
      at += spacing;
    }
    // Length walked since the last point, taken into the next segment. With spacing 0.06 and a
    // segment of 0.10, one point falls at 0.06 and 0.04 is carried, so the next comes 0.02 into
    // the following segment.
    carried = len - (at - spacing);
  }
  // The final control point is added only if it is clear of the last sample; otherwise the rope
  // stops up to a fifth of a spacing short, which avoids a tiny last segment.
  if (glm::length(out.back() - ctrl.back()) > 0.2f * spacing) out.push_back(ctrl.back());
  return out;
}

std::shared_ptr<RopeBlueprint> Blueprint(const std::vector<glm::vec3>& ctrl, int capacity) {
  auto bp = std::make_shared<RopeBlueprint>();
  bp->positions = Resample(ctrl, kSpacing);
  bp->activeCount = static_cast<int>(bp->positions.size());
  // A long polyline raises the capacity, so the active particles always fit.
  bp->capacity = std::max(capacity, bp->activeCount);
  bp->radius = 0.045f;
  bp->spacing = kSpacing;
  bp->groups = {{"end", {0}}, {"head", {bp->activeCount - 1}}};
  return bp;
}

float PolylineLength(const std::vector<glm::vec3>& p) {
  float len = 0.0f;
  for (std::size_t i = 1; i < p.size(); ++i) len += glm::length(p[i] - p[i - 1]);
  return len;
}

RopeBoard::RopeBoard() { solver = scene.CreateObject("UluSolver").AddComponent<RopeSolver>(); }

RopeBoard::Rope& RopeBoard::Add(std::vector<glm::vec3> ctrl, float thickness) {
  std::reverse(ctrl.begin(), ctrl.end());
  int k = static_cast<int>(ropes.size());
  GameObject& go = scene.CreateObject("Rope" + std::to_string(k + 1), scene.Find("UluSolver"));
  Rope r;
  r.obj = &go;
  r.actor = go.AddComponent<RopeActor>();
  r.actor->particlePhase = k;
  r.actor->radiusScale = thickness;
  r.cursor = go.AddComponent<RopeCursor>();
  r.start = go.AddComponent<ParticleAttachment>();
  r.end = go.AddComponent<ParticleAttachment>();
  r.head = &scene.CreateObject("Head" + std::to_string(k));
  r.endObj = &scene.CreateObject("End" + std::to_string(k));
  auto bp = Blueprint(ctrl);
  r.head->transform().SetPosition(bp->positions.back());
  r.endObj->transform().SetPosition(bp->positions.front() + glm::vec3(0, 0, -0.35f));
  r.actor->SetBlueprint(bp);
  // Both objects are already in place here, because an attachment keeps the offset it finds when
  // it is made. The blueprint is set first too, since the head's group index is read from the
  // actor.
  r.start->SetTarget(r.head);
  r.start->SetParticleGroup(r.actor->GroupCount() - 1);
  r.end->SetTarget(r.endObj);
  r.end->SetParticleGroup(0);
  ropes.push_back(r);
  return ropes.back();
}

void RopeBoard::Step(int n) {
  for (int i = 0; i < n; ++i) scene.RunFixedStep(kDt);
}

float MinDistance(const RopeBoard& b, int ra, int rb) {
  return b.solver->World().RopeDistance(b.ropes[static_cast<std::size_t>(ra)].actor->RopeId(),
                                        b.ropes[static_cast<std::size_t>(rb)].actor->RopeId());
}

}  // namespace ropetest
