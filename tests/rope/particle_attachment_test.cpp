// Ends held by objects: static and dynamic attachments, and letting go.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/rope/rope.h"
#include "tests/rope/rope_board.h"

using namespace plat;
using namespace ropetest;

TEST(RopeAttachmentTest, KeepsTheOffsetFromTheMomentOfAttachment) {
  RopeBoard b;
  auto& r = b.Add({HeadPos(0, 1), FloorParticle(0.0f)});
  // The end object sits 0.35 in front of the first particle: moving it carries the particle
  // along at that offset, interpolated over the step.
  r.endObj->transform().SetPosition(r.endObj->transform().Position() + glm::vec3(0.5f, 0.6f, -1.0f));
  b.Step();
  glm::vec3 p0 = r.actor->ParticlePosition(0);
  EXPECT_LT(glm::length(p0 - (r.endObj->transform().Position() + glm::vec3(0, 0, 0.35f))), 1e-4f);
  // Dynamic: the particle keeps its mass and is pulled after the target instead of riding it.
  r.end->SetAttachmentType(ParticleAttachment::AttachmentType::Dynamic);
  r.endObj->transform().SetPosition(r.endObj->transform().Position() + glm::vec3(0.3f, 0, 0));
  b.Step();
  glm::vec3 goal = r.endObj->transform().Position() + glm::vec3(0, 0, 0.35f);
  float lag = glm::length(r.actor->ParticlePosition(0) - goal);
  EXPECT_GT(lag, 1e-3f);
  b.Step(60);
  EXPECT_LT(glm::length(r.actor->ParticlePosition(0) - goal), std::min(lag, 0.05f));
  r.end->ClearTarget();
  b.Step(30);
  EXPECT_LT(r.actor->ParticlePosition(0).y, goal.y - 0.1f) << "a released end falls";
}
