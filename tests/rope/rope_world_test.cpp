// The chain on its own: stretch under gravity, phases, the floor and boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

#include "platform/rope/rope.h"
#include "tests/rope/rope_board.h"

using namespace plat;
using namespace ropetest;

TEST(RopeWorldTest, HangingRopeStretchesAtMostTwoPercent) {
  RopeWorld w;
  std::vector<glm::vec3> pts;
  for (int k = 0; k < 64; ++k) pts.push_back({0.0f, 4.5f - 0.001f * k, static_cast<float>(k) * kSpacing});
  RopeDef def;
  def.capacity = 64;
  int rope = w.CreateRope(def, pts);
  w.SetPin(w.FirstParticle(rope) + 63, pts[63], pts[63]);
  std::vector<glm::vec3> now;
  float worst = 0.0f;
  for (int step = 0; step < 600; ++step) {  // swings down and settles
    w.Step(kDt, false);
    w.CopyPositions(rope, now);
    worst = std::max(worst, PolylineLength(now) / w.RestLength(rope) - 1.0f);
  }
  EXPECT_LT(worst, 0.02f);
  EXPECT_NEAR(now.front().x, 0.0f, 0.05f);  // hangs straight below the pin
  EXPECT_LT(now.front().y, 4.5f - 3.5f);
}

TEST(RopeWorldTest, SamePhaseNeverCollidesOtherPhasesDo) {
  // Rope b, pinned at both ends, arches over the taut rope a and sags onto it.
  std::vector<glm::vec3> a, b = Resample({{0.0f, 1.0f, -0.45f}, {0.0f, 1.25f, 0.0f}, {0.0f, 1.0f, 0.45f}}, kSpacing);
  for (int k = 0; k < 16; ++k) a.push_back({-0.45f + k * kSpacing, 1.0f, 0.0f});
  for (int phaseB : {0, 1}) {
    RopeWorld w;
    RopeDef def;
    def.capacity = 32;
    int ra = w.CreateRope(def, a);
    def.phase = phaseB;
    int rb = w.CreateRope(def, b);
    for (int r : {ra, rb}) {
      int first = w.FirstParticle(r), last = first + w.ActiveCount(r) - 1;
      w.SetPin(first, w.Position(first), w.Position(first));
      w.SetPin(last, w.Position(last), w.Position(last));
    }
    for (int i = 0; i < 120; ++i) w.Step(kDt, true);
    const float aMiddle = w.Position(w.FirstParticle(ra) + 8).y;
    const float bMiddle = w.Position(w.FirstParticle(rb) + w.ActiveCount(rb) / 2).y;
    if (phaseB == 0) {
      EXPECT_LT(bMiddle, aMiddle - 0.05f) << "a rope of the same phase sags through";
    } else {
      EXPECT_GT(bMiddle, aMiddle + 0.05f) << "a rope of another phase rests on the rope";
      EXPECT_GT(w.RopeDistance(ra, rb), -0.02f);
    }
  }
}

TEST(RopeWorldTest, FallsOntoBoxesAndTheFloor) {
  struct Case {
    bool box;
    float floorHeight;
    float restsAt;  // centre height of the particles over the box or floor
  };
  // The box is turned 45 degrees about y (its top stays level), which exercises the rotation.
  for (const Case& c : {Case{false, 0.0f, 0.045f}, Case{false, 0.5f, 0.545f}, Case{true, 0.0f, 1.25f + 0.045f}}) {
    RopeWorld w;
    w.Settings().floorHeight = c.floorHeight;
    RopeBox box{{0.0f, 1.0f, 0.0f}, glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)), {1.0f, 0.25f, 1.0f}};
    if (c.box) w.SetBoxes(std::span<const RopeBox>(&box, 1));
    std::vector<glm::vec3> pts;
    for (int k = 0; k < 12; ++k) pts.push_back({-0.33f + k * kSpacing, 2.0f, 0.0f});
    RopeDef def;
    def.capacity = 12;
    int rope = w.CreateRope(def, pts);
    for (int i = 0; i < 120; ++i) w.Step(kDt, false);
    for (int k = 0; k < 12; ++k) EXPECT_NEAR(w.Position(w.FirstParticle(rope) + k).y, c.restsAt, 0.01f) << k;
  }
}

// A rope pinned by one end and pulled upwards (gravity turned round): with a ceiling its free
// particles stop on it, exactly; without one they rise past.
TEST(RopeWorldTest, TheCeilingStopsFreeParticles) {
  for (const bool ceiling : {true, false}) {
    SCOPED_TRACE(ceiling ? "with a ceiling" : "without");
    RopeWorld w;
    w.Settings().gravity = {0.0f, 9.81f, 0.0f};
    w.Settings().floorEnabled = false;
    w.Settings().ceilingEnabled = ceiling;
    w.Settings().ceilingHeight = 1.0f;
    std::vector<glm::vec3> pts;
    for (int k = 0; k < 12; ++k) pts.push_back({k * kSpacing, 0.5f, 0.0f});
    RopeDef def;
    def.capacity = 12;
    const int rope = w.CreateRope(def, pts);
    const int pinned = w.FirstParticle(rope);
    w.SetPin(pinned, pts[0], pts[0]);
    for (int i = 0; i < 120; ++i) w.Step(kDt, false);
    EXPECT_FLOAT_EQ(w.Position(pinned).y, 0.5f) << "the pin moved";
    float highest = -1e9f;
    for (int k = 1; k < 12; ++k) highest = std::max(highest, w.Position(pinned + k).y);
    if (ceiling)
      EXPECT_EQ(highest, 1.0f) << "a free particle went through the ceiling, or none reached it";
    else
      EXPECT_GT(highest, 1.1f) << "the rope did not rise, so the case shows nothing";
  }
}
