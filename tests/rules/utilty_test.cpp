#include <gtest/gtest.h>

#include <array>
#include <string>

#include <glm/vec3.hpp>

#include "rules/utilty.h"

namespace {

struct P2 {
  float x, y;
};

struct SegmentCase {
  std::string name;
  P2 a, b, c, d;
  bool crosses;
};

void PrintTo(const SegmentCase& c, std::ostream* os) { *os << c.name; }

class IsIntersectionTest : public testing::TestWithParam<SegmentCase> {};

// Depths that must never matter, including a wildly different depth per point.
constexpr std::array<std::array<float, 4>, 4> kDepths = {{
    {0.0f, 0.0f, 0.0f, 0.0f},
    {-2.23f, -2.6f, -2.23f, -2.6f},
    {5.0f, -7.0f, 1e6f, -1e-3f},
    {-1.0f, -1.0f, 3.0f, 3.0f},
}};

TEST_P(IsIntersectionTest, MatchesTheSignRuleAtAnyDepth) {
  const SegmentCase& c = GetParam();
  for (const auto& z : kDepths) {
    const glm::vec3 a{c.a.x, c.a.y, z[0]}, b{c.b.x, c.b.y, z[1]};
    const glm::vec3 p{c.c.x, c.c.y, z[2]}, q{c.d.x, c.d.y, z[3]};
    EXPECT_EQ(Utilty::IsIntersection(a, b, p, q), c.crosses) << "z " << z[0] << "," << z[1] << "," << z[2] << "," << z[3];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IsIntersectionTest,
    testing::Values(
        SegmentCase{"ProperCrossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true},
        SegmentCase{"ParallelApart", {0, 0}, {1, 0}, {0, 1}, {1, 1}, false},
        SegmentCase{"CollinearOverlapping", {0, 0}, {2, 0}, {1, 0}, {3, 0}, false},
        SegmentCase{"CollinearContained", {0, 0}, {3, 0}, {1, 0}, {2, 0}, false},
        SegmentCase{"CollinearApart", {0, 0}, {1, 0}, {2, 0}, {3, 0}, false},
        SegmentCase{"ZeroLengthOnTheOther", {0, 0}, {2, 2}, {1, 1}, {1, 1}, false},
        SegmentCase{"ZeroLengthFirst", {1, 1}, {1, 1}, {0, 0}, {2, 2}, false},
        // The foot of a T on the first segment counts as the positive side of it.
        SegmentCase{"TJunctionUp", {0, 0}, {2, 0}, {1, 0}, {1, 1}, false},
        SegmentCase{"TJunctionDown", {0, 0}, {2, 0}, {1, 0}, {1, -1}, true},
        SegmentCase{"TJunctionUpSwapped", {0, 0}, {2, 0}, {1, 1}, {1, 0}, false},
        SegmentCase{"TJunctionDownSwapped", {0, 0}, {2, 0}, {1, -1}, {1, 0}, true},
        SegmentCase{"SharedStartUp", {0, 0}, {2, 0}, {0, 0}, {1, 1}, false},
        SegmentCase{"SharedStartDown", {0, 0}, {2, 0}, {0, 0}, {1, -1}, false},
        SegmentCase{"EndMeetsStart", {0, 0}, {1, 1}, {1, 1}, {2, 0}, true},
        SegmentCase{"LinesCrossOutsideBoth", {0, 0}, {1, 1}, {2, 0}, {3, -1}, false},
        SegmentCase{"RopesInOppositeOrder", {0, 2}, {0.6f, 0}, {0.6f, 2}, {0, 0}, true},
        SegmentCase{"RopesInTheSameOrder", {0, 2}, {0, 0}, {0.6f, 2}, {0.6f, 0}, false},
        // Board-sized numbers: a head at -0.3 over point 5, a head at 0.3 over point 0.
        SegmentCase{"BoardRopesCross", {-0.3f, 2}, {2.0f, 0}, {0.3f, 2}, {-2.0f, 0}, true},
        SegmentCase{"BoardRopesApart", {-0.9f, 4.07f}, {-2.0f, 0}, {0.9f, 4.07f}, {2.0f, 0}, false}),
    [](const testing::TestParamInfo<SegmentCase>& p) { return p.param.name; });

// The sign function puts zero on the positive side; a crossing is never decided by how close a
// point comes to a line, only by which side it falls on in single precision.
TEST(IsIntersection, TinyOffsetsDecideBySideOnly) {
  const glm::vec3 a{0, 0, 0}, b{2, 0, 0};
  EXPECT_TRUE(Utilty::IsIntersection(a, b, {1, 1e-6f, 0}, {1, -1e-6f, 0}));
  EXPECT_FALSE(Utilty::IsIntersection(a, b, {1, 1e-6f, 0}, {1, 2e-6f, 0}));
  EXPECT_TRUE(Utilty::IsIntersection(a, b, {1, 0, 0}, {1, -1e-30f, 0}));
}

}  // namespace
