// Changing a rope's length at its head.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/rope/rope.h"
#include "tests/rope/rope_board.h"

using namespace plat;
using namespace ropetest;

TEST(RopeCursorTest, ChangesLengthAtTheHeadWithoutJumps) {
  RopeBoard b;
  auto& r = b.Add({HeadPos(0, 1), FloorParticle(0.0f)});
  r.end->ClearTarget();  // hanging free from the head, so any length is reachable
  b.Step(60);
  std::vector<glm::vec3> before, after;
  float maxJump = 0.0f;
  // Checks one length change twice: straight after ChangeLength, before any physics, and again
  // after a step. The ASSERTs leave only this lambda, so the test goes on to the next change.
  auto change = [&](float length) {
    r.actor->CopyPositions(before);
    r.cursor->ChangeLength(length);
    EXPECT_NEAR(r.cursor->RestLength(), length, 1e-4f);
    r.actor->CopyPositions(after);
    // Leaves out the head, whose index shifts with the count: growing from 34 to 35 particles, 0
    // to 32 must stay exactly equal while the head goes from 33 to 34.
    const std::size_t kept = std::min(before.size(), after.size()) - 1;
    for (std::size_t i = 0; i < kept; ++i) ASSERT_EQ(after[i], before[i]) << "the floor side moved";
    ASSERT_EQ(after.back(), before.back()) << "the head particle moved";
    for (std::size_t i = before.size() - 1; i < after.size(); ++i)  // the new particles, if any
      ASSERT_LT(glm::length(after[i] - after[i - 1]), 1.5f * kSpacing) << "a new particle off the rope at " << i;
    // The head group must follow the head to its new index, or the attachment would hold the wrong
    // particle.
    EXPECT_EQ(r.actor->Groups().back().particles, std::vector<int>{r.actor->ActiveParticleCount() - 1});
    b.Step();
    r.actor->CopyPositions(after);
    for (std::size_t i = 0; i < std::min(before.size(), after.size()) - 1; ++i)
      maxJump = std::max(maxJump, glm::length(after[i] - before[i]));
    EXPECT_LT(glm::length(after.back() - r.head->transform().Position()), 1e-4f) << "head left its object";
  };
  const float start = r.cursor->RestLength();
  for (int s = 1; s <= 120; ++s) change(start + 2.0f * s / 120.0f);  // the game's 2 s tween
  EXPECT_LT(maxJump, 0.1f);
  // Reeling takes 0.125 off per step, about two spacings, against under 0.02 added per step above,
  // so it is measured afresh with a looser bound.
  maxJump = 0.0f;
  while (r.cursor->RestLength() - 7.5f * kDt > 1.0f) change(r.cursor->RestLength() - 7.5f * kDt);  // reel-in
  EXPECT_LT(maxJump, 0.3f);
  r.cursor->ChangeLength(100.0f);  // clamped to the capacity
  EXPECT_EQ(r.actor->ActiveParticleCount(), r.actor->blueprint()->capacity);
  // Even a negative length leaves two particles, one segment of positive length.
  r.cursor->ChangeLength(-1.0f);
  EXPECT_EQ(r.actor->ActiveParticleCount(), 2);
  EXPECT_GT(r.cursor->RestLength(), 0.0f);
}
