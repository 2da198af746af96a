// The solver's eight-wide paths (contact screen, broad phase tests, stretch and bending passes,
// the floor and velocity pass) against the scalar code they stand in for: the same tangle played
// with them and without must leave every particle on the same bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/rope/rope.h"
#include "platform/rope/rope_contact_screen.h"
#include "tests/rope/rope_board.h"

using namespace plat;
using namespace ropetest;

namespace {

// Every particle's position after every step of a tangle: four ropes under mirrored heads, let
// out to the game's length so their slack piles up on the floor, then one end dragged across the
// others. `mostPairs`: the most candidate pairs a step had. `ceiling`: a ceiling below the heads,
// which every step presses the particles under them down to; `pressed` counts the particle
// records on it and `through` those of free particles above it.
struct CeilingCount {
  int pressed = 0, through = 0;
};
std::vector<glm::vec3> PlayTangle(int& mostPairs, bool ceiling, CeilingCount& count) {
  RopeBoard b;
  if (ceiling) {
    b.solver->ceiling = &b.scene.CreateObject("Bar");
    b.solver->ceiling->transform().SetPosition({0.0f, 1.8f, -2.23f});
  }
  for (int k = 0; k < 4; ++k) b.Add({HeadPos(k, 4), FloorParticle(HeadPos(3 - k, 4).x)});
  std::vector<glm::vec3> trace, positions;
  mostPairs = 0;
  auto step = [&] {
    b.Step();
    for (auto& r : b.ropes) {
      r.actor->CopyPositions(positions);
      trace.insert(trace.end(), positions.begin(), positions.end());
      for (std::size_t i = 0; i + 1 < positions.size(); ++i) {  // all but the pinned head
        count.pressed += positions[i].y == 1.8f;
        count.through += positions[i].y > 1.8f;
      }
    }
    mostPairs = std::max(mostPairs, b.solver->World().CandidatePairs());
  };
  for (int s = 1; s <= 60; ++s) {
    for (auto& r : b.ropes) r.cursor->ChangeLength(glm::mix(2.0f, 4.0f, s / 60.0f));
    step();
  }
  const glm::vec3 from = b.ropes[0].endObj->transform().Position();
  for (int s = 1; s <= 90; ++s) {
    b.ropes[0].endObj->transform().SetPosition(from + glm::vec3(1.6f, 0.3f, 0.0f) * (s / 90.0f));
    step();
  }
  return trace;
}

}  // namespace

TEST(RopeContactScreenTest, LeavesEveryParticleOnTheBitsOfTheScalarPass) {
  if (!contact_screen::Available()) GTEST_SKIP() << "no AVX2 here: the scalar pass does all the work";
  for (const bool ceiling : {false, true}) {
    SCOPED_TRACE(ceiling ? "under a ceiling" : "no ceiling");
    int pairsWith = 0, pairsWithout = 0;
    CeilingCount scalarCount, lanesCount;
    contact_screen::SetEnabled(false);
    const std::vector<glm::vec3> scalar = PlayTangle(pairsWithout, ceiling, scalarCount);
    contact_screen::SetEnabled(true);
    ASSERT_TRUE(contact_screen::Enabled());
    const std::vector<glm::vec3> lanes = PlayTangle(pairsWith, ceiling, lanesCount);
    EXPECT_GT(pairsWithout, 300) << "the tangle must have ropes lying on one another";
    EXPECT_EQ(pairsWith, pairsWithout);
    ASSERT_EQ(lanes.size(), scalar.size());
    const auto differ = std::mismatch(lanes.begin(), lanes.end(), scalar.begin(), [](const glm::vec3& p, const glm::vec3& q) {
      return std::memcmp(&p, &q, sizeof p) == 0;
    });
    EXPECT_TRUE(differ.first == lanes.end()) << "first difference at particle record " << (differ.first - lanes.begin());
    if (ceiling) {
      EXPECT_GT(lanesCount.pressed, 0) << "nothing reached the ceiling, so the case shows nothing";
      EXPECT_EQ(lanesCount.through, 0) << "a free particle went through the ceiling";
    }
  }
}
