// Sleeping: ropes at rest stand still and cost nothing, keep reporting what they touch, and wake
// (with whatever rests on them) as soon as anything moves them or could.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/rope/rope.h"
#include "tests/rope/rope_board.h"

using namespace plat;
using namespace ropetest;

namespace {

// Rope a hangs taut along x; rope b, of another phase, arches across it along z and sags onto
// it. Both are pinned at both ends, as the game's ropes are.
struct Crossing {
  RopeWorld w;
  int a = -1, b = -1;

  explicit Crossing(bool sleeping = true) {
    w.Settings().sleeping = sleeping;
    std::vector<glm::vec3> pa;
    for (int k = 0; k < 16; ++k) pa.push_back({-0.45f + k * kSpacing, 1.0f, 0.0f});
    RopeDef def;
    def.capacity = 32;
    a = w.CreateRope(def, pa);
    def.phase = 1;
    b = w.CreateRope(def, Resample({{0.0f, 1.0f, -0.45f}, {0.0f, 1.25f, 0.0f}, {0.0f, 1.0f, 0.45f}}, kSpacing));
    for (int r : {a, b}) PinEnds(r);
  }
  void PinEnds(int r) {
    for (int p : {First(r), Last(r)}) w.SetPin(p, w.Position(p), w.Position(p));
  }
  int First(int r) const { return w.FirstParticle(r); }
  int Last(int r) const { return w.FirstParticle(r) + w.ActiveCount(r) - 1; }
  int Middle(int r) const { return w.FirstParticle(r) + w.ActiveCount(r) / 2; }
  // Steps until both sleep (at most ten seconds); false if they never do.
  bool Settle() {
    for (int i = 0; i < 600; ++i) {
      w.Step(kDt, false);
      if (w.Asleep(a) && w.Asleep(b)) return true;
    }
    return false;
  }
  std::vector<glm::vec3> All() const {
    std::vector<glm::vec3> out, r;
    for (int id : {a, b}) {
      w.CopyPositions(id, r);
      out.insert(out.end(), r.begin(), r.end());
    }
    return out;
  }
  // What the game's contact test asks: does a touch b (closer than 0.01)?
  bool Touching() const {
    for (const Contact& c : w.Contacts())
      if (w.RopeOfParticle(c.particleA) == a && w.RopeOfParticle(c.particleB) == b && c.distance < 0.01f) return true;
    return false;
  }
};

}  // namespace

TEST(RopeSleepTest, RopesAtRestSleepStandStillAndStillReportTouching) {
  Crossing c;
  ASSERT_TRUE(c.Settle());
  const std::vector<glm::vec3> still = c.All();
  EXPECT_GT(c.w.Position(c.Middle(c.b)).y, c.w.Position(c.Middle(c.a)).y) << "b rests on a";
  for (int i = 0; i < 30; ++i) c.w.Step(kDt, true);
  EXPECT_EQ(c.All(), still);
  EXPECT_EQ(c.w.Velocity(c.Middle(c.b)), glm::vec3(0.0f));
  EXPECT_TRUE(c.w.Asleep(c.a) && c.w.Asleep(c.b));
  EXPECT_TRUE(c.Touching()) << "a wound pair at rest must keep touching at a landing's test";

  // A rope carried about elsewhere on the board leaves them asleep and touching.
  RopeDef def;
  def.capacity = 32;
  def.phase = 2;
  const int far = c.w.CreateRope(def, Resample({{3.0f, 1.5f, 0.0f}, {3.0f, 0.6f, 0.0f}}, kSpacing));
  const int held = c.First(far);
  for (int i = 0; i < 30; ++i) {
    const glm::vec3 at = c.w.Position(held);
    c.w.SetPin(held, at, at + glm::vec3(0.01f, 0.0f, 0.0f));
    c.w.Step(kDt, true);
  }
  EXPECT_FALSE(c.w.Asleep(far));
  EXPECT_TRUE(c.w.Asleep(c.a) && c.w.Asleep(c.b));
  EXPECT_EQ(c.All(), still);
  EXPECT_TRUE(c.Touching());

  // The same board never sleeping touches the same way.
  Crossing awake(false);
  for (int i = 0; i < 600; ++i) awake.w.Step(kDt, i == 599);
  EXPECT_FALSE(awake.w.Asleep(awake.a) || awake.w.Asleep(awake.b));
  EXPECT_TRUE(awake.Touching());
}

TEST(RopeSleepTest, WhatMovesARopeWakesItsIsland) {
  struct Case {
    std::string what;
    std::function<void(Crossing&)> act;
    bool wakes;
  };
  const glm::vec3 up(0.0f, 0.2f, 0.0f);
  const std::vector<Case> cases = {
      {"pins fed again where they hold", [](Crossing& c) { c.PinEnds(c.a), c.PinEnds(c.b); }, false},
      {"a contact list asked for", [](Crossing&) {}, false},
      {"a's end carried up", [&](Crossing& c) { c.w.SetPin(c.Last(c.a), c.w.Position(c.Last(c.a)), c.w.Position(c.Last(c.a)) + up); }, true},
      {"a's end let go", [](Crossing& c) { c.w.ClearPin(c.Last(c.a)); }, true},
      {"b reeled in", [](Crossing& c) { c.w.SetRestLength(c.b, c.w.RestLength(c.b) - 0.2f); }, true},
      {"a particle of a placed", [&](Crossing& c) { c.w.SetPosition(c.Middle(c.a), c.w.Position(c.Middle(c.a)) + up); }, true},
      {"b thickened", [](Crossing& c) { c.w.SetRadius(c.b, 0.06f); }, true},
      {"gravity changed", [](Crossing& c) { c.w.Settings().gravity.y = -5.0f; }, true},
      {"b put in a's phase", [](Crossing& c) { c.w.SetPhase(c.b, c.w.Phase(c.a)); }, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Crossing c;
    ASSERT_TRUE(c.Settle());
    const std::vector<glm::vec3> still = c.All();
    k.act(c);
    c.w.Step(kDt, true);
    // Both ropes: what moves a also moves b, which rests on it, and the other way round.
    EXPECT_EQ(c.w.Asleep(c.a), !k.wakes);
    EXPECT_EQ(c.w.Asleep(c.b), !k.wakes);
    if (k.wakes) {
      EXPECT_NE(c.All(), still);
    } else {
      EXPECT_EQ(c.All(), still);
    }
    EXPECT_TRUE(c.Touching() || k.wakes);
  }
}

TEST(RopeSleepTest, ASleepingRopeWakesForARopeComingOntoItAndWhenItsSupportGoes) {
  // b, hung slack above a sleeping a, sags onto it: a wakes before they meet, and b comes to
  // rest on it.
  {
    Crossing c;
    c.w.DestroyRope(c.b);
    ASSERT_TRUE(c.Settle() || c.w.Asleep(c.a));
    for (int i = 0; i < 120 && !c.w.Asleep(c.a); ++i) c.w.Step(kDt, false);
    ASSERT_TRUE(c.w.Asleep(c.a));
    RopeDef def;
    def.capacity = 32;
    def.phase = 1;
    const int b = c.w.CreateRope(def, Resample({{0.0f, 1.3f, -0.45f}, {0.0f, 1.7f, 0.0f}, {0.0f, 1.3f, 0.45f}}, kSpacing));
    c.b = b;
    c.PinEnds(b);
    bool woke = false;
    for (int i = 0; i < 120; ++i) {
      c.w.Step(kDt, false);
      woke = woke || !c.w.Asleep(c.a);
    }
    EXPECT_TRUE(woke);
    EXPECT_GT(c.w.Position(c.Middle(b)).y, c.w.Position(c.Middle(c.a)).y) << "b passed through the sleeping a";
    EXPECT_GT(c.w.RopeDistance(c.a, b), -0.02f);
  }
  // a goes from under a sleeping b: b falls.
  {
    Crossing c;
    ASSERT_TRUE(c.Settle());
    const float before = c.w.Position(c.Middle(c.b)).y;
    c.w.DestroyRope(c.a);
    for (int i = 0; i < 30; ++i) c.w.Step(kDt, false);
    EXPECT_LT(c.w.Position(c.Middle(c.b)).y, before - 0.05f);
  }
}
