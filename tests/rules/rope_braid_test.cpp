#include "rules/rope_braid.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kOff = BoardRules::kOffBoard;

// Three ropes hanging straight from heads at x = 0, 1, 2 to ends on points 0, 2, 4 (flat, apart).
RopeBraid FlatThree() {
  std::vector<std::vector<glm::vec3>> shapes;
  for (int k = 0; k < 3; ++k) shapes.push_back({{2.0f * k, -2.0f, 0.0f}, {float(k), 0.0f, 0.0f}});
  auto braid = RopeBraid::FromShapes(shapes);
  EXPECT_TRUE(braid.has_value());
  return braid.value_or(RopeBraid{});
}

RopeBraid Carried(const std::vector<BoardMove>& moves) {
  RopeBraid braid = FlatThree();
  BoardRules::Ends ends{0, 2, 4, kOff};
  for (const BoardMove& m : moves) {
    braid.Carry(ends, m);
    ends[std::size_t(m.rope)] = m.to;
  }
  return braid;
}

// Which way each rope can be pulled out after the carries, and what it lies across.
TEST(RopeBraid, PullsARopeOutOnlyWhereNothingIsWoundRoundIt) {
  struct Case {
    const char* name;
    std::vector<BoardMove> moves;
    unsigned pulledBack, pulledFront;  // masks by rope id
    unsigned rope1Across;             // RopeBraid::AcrossWrap(1)
  };
  const std::vector<Case> cases = {
      {"Flat", {}, 7u, 7u, 0u},
      // Over rope 1's end and back in front: nothing is wound.
      {"OverAndBack", {{0, 0, 3}, {0, 3, 0}}, 7u, 7u, 0u},
      // Ropes 0 and 2 wound round each other across rope 1's line: 0 and 2 cannot be pulled out,
      // rope 1 only behind them, and it lies across both.
      {"AcrossAWrap", {{0, 0, 5}, {1, 2, 3}, {2, 4, 0}, {0, 5, 1}, {2, 0, 4}}, 2u, 0u, 5u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RopeBraid braid = Carried(c.moves);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(braid.FreeTo(k, false), bool(c.pulledBack & (1u << k))) << "rope " << k << " behind";
      EXPECT_EQ(braid.FreeTo(k, true), bool(c.pulledFront & (1u << k))) << "rope " << k << " in front";
    }
    EXPECT_EQ(braid.AcrossWrap(1), c.rope1Across);
    EXPECT_EQ(braid.AcrossWrap(0), 0u);
  }
}

// A rope across a wrap is unlinked from every rope, also one it never crosses: on a four-rope
// board a rope of the wrap can bulge onto it beside its line, so none of them may hold it.
TEST(RopeBraid, NoRopeHoldsOneLyingAcrossAWrap) {
  std::vector<std::vector<glm::vec3>> shapes;
  for (int k = 0; k < 3; ++k) shapes.push_back({{2.0f * k, -2.0f, 0.0f}, {float(k), 0.0f, 0.0f}});
  shapes.push_back({{6.0f, -2.0f, 0.0f}, {3.0f, 0.0f, 0.0f}});  // rope 3 far right, crossing nothing
  auto braid = RopeBraid::FromShapes(shapes);
  ASSERT_TRUE(braid.has_value());
  BoardRules::Ends ends{0, 2, 4, 6};
  for (const BoardMove& m : std::vector<BoardMove>{{0, 0, 5}, {1, 2, 3}, {2, 4, 0}, {0, 5, 1}, {2, 0, 4}}) {
    braid->Carry(ends, m);
    ends[std::size_t(m.rope)] = m.to;
  }
  for (const RopeBraid::Crossing& c : braid->Crossings()) EXPECT_TRUE(c.left != 3 && c.right != 3);
  EXPECT_EQ(braid->AcrossWrap(1), 0b1101u);
  EXPECT_EQ(braid->AcrossWrap(3), 0u);  // pulled out both ways: its contacts hold as ever
}

// A rope that leaves takes its crossings along; the wrap it lay across stays what it was.
TEST(RopeBraid, ARopeThatLeavesLeavesTheWrapAsItWas) {
  RopeBraid braid = Carried({{0, 0, 5}, {1, 2, 3}, {2, 4, 0}, {0, 5, 1}, {2, 0, 4}});
  braid.Remove(1);
  EXPECT_EQ(braid.OnBoard(), 5u);
  for (const RopeBraid::Crossing& c : braid.Crossings()) EXPECT_TRUE(c.left != 1 && c.right != 1);
  EXPECT_FALSE(braid.FreeTo(0, false) || braid.FreeTo(0, true));
  EXPECT_NE(braid.Key(), FlatThree().Key());
}

// Read off the particles: a rope that passes in front (nearer the camera, lower z) gives the
// braid a carry in front would give.
TEST(RopeBraid, ReadsWhichRopeIsInFrontOffTheParticles) {
  auto crossingPair = [](float zOfRope0) {
    // Rope 0 hangs from x = 0 to an end at x = 2, rope 1 from x = 1 to x = 0: they cross once.
    return RopeBraid::FromShapes({{{2.0f, -2.0f, zOfRope0}, {0.0f, 0.0f, zOfRope0}}, {{0.0f, -2.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}});
  };
  RopeBraid flat = *RopeBraid::FromShapes({{{0.0f, -2.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}, {{2.0f, -2.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}});
  flat.Carry({0, 2, kOff, kOff}, {0, 0, 3});  // rope 0's end carried in front over rope 1's
  const auto front = crossingPair(-0.5f), behind = crossingPair(0.5f);
  ASSERT_TRUE(front && behind);
  EXPECT_EQ(front->Key(), flat.Key());
  EXPECT_NE(behind->Key(), flat.Key());
}

}  // namespace
