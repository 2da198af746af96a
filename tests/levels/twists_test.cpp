#include <gtest/gtest.h>

#include <vector>

#include "rules/board_rules.h"
#include "tools/levelgen/level_design.h"
#include "tools/levelgen/twists.h"

namespace {

using levelgen::Board;
using levelgen::Twists;
constexpr int kOff = BoardRules::kOffBoard;

struct TwistCase {
  const char* name;
  Board board;
  std::vector<BoardMove> moves;
  bool clean;  // every release happens with the ropes unwound
};

// Rope 0's head is left of rope 1's; ends 4 and 1 cross. Lifted ends always pass in front.
TEST(Twists, ReleasesOnlyUnwoundRopes) {
  const Board front0{2, 0, {4, 1, kOff, kOff}, {1, 0, 0, 0}};  // rope 0 lies in front
  const Board front1{2, 0, {4, 1, kOff, kOff}, {0, 1, 0, 0}};  // rope 1 lies in front
  const std::vector<TwistCase> cases = {
      {"FrontRopeComesBack", front0, {{0, 4, 0}}, true},
      {"BackRopeGoesRoundTheFront", front1, {{0, 4, 0}}, false},
      {"OtherFrontRopeComesBack", front1, {{1, 1, 5}}, true},
      {"OtherBackRopeGoesRound", front0, {{1, 1, 5}}, false},
      // Passing over nobody changes nothing: still crossed, nothing released, nothing wound.
      {"SideStepKeepsTheCrossing", front1, {{0, 4, 3}, {1, 1, 5}}, true},
  };
  for (const TwistCase& c : cases) {
    const BoardRules rules(c.board.ropeCount, c.board.type);
    BoardRules::Ends ends = c.board.ends;
    Twists twists = Twists::Initial(c.board);
    bool clean = true;
    for (const BoardMove& m : c.moves) clean = twists.Apply(rules, ends, m) && clean;
    EXPECT_EQ(clean, c.clean) << c.name;
    EXPECT_TRUE(BoardRules::IsClear(ends)) << c.name << ": the crossing rule clears it either way";
  }
}

TEST(Twists, CleanSolutionDependsOnWhoLiesInFront) {
  // The far corners need two moves; whichever rope moves second must end up unwound.
  for (int front = 0; front < 2; ++front) {
    Board b{2, 0, {5, 0, kOff, kOff}, {front == 0 ? 1 : 0, front == 0 ? 0 : 1, 0, 0}};
    const auto clean = Twists::SolveClean(b);
    ASSERT_TRUE(clean.has_value());
    EXPECT_EQ(clean->size(), 2u);
    const BoardRules rules(2, 0);
    BoardRules::Ends ends = b.ends;
    Twists twists = Twists::Initial(b);
    for (const BoardMove& m : *clean) EXPECT_TRUE(twists.Apply(rules, ends, m));
    EXPECT_TRUE(BoardRules::IsClear(ends));
  }
}

// As the ropes play it (the fairness tool's expectation): a freed rope that is wound stays and
// keeps its twist; carried back it unwinds and leaves.
TEST(Twists, PlayKeepsWoundRopesAndReleasesUnwoundOnes) {
  const Board b{2, 0, {1, 3, kOff, kOff}, {0, 1, 0, 0}};  // uncrossed, twist 0
  const BoardRules rules(2, 0);
  BoardRules::Ends ends = b.ends;
  Twists twists = Twists::Initial(b);
  struct Step {
    BoardMove move;
    unsigned freed, wound;
  };
  const std::vector<Step> steps = {
      {{0, 1, 4}, 0u, 0u},  // over rope 1's end: crossing, twist +1
      {{1, 3, 5}, 3u, 3u},  // over rope 0's end the same way: flat-free, wound (+2)
      {{1, 5, 3}, 0u, 0u},  // back: crossing, +1
      {{0, 4, 1}, 3u, 0u},  // back: free and unwound, both leave
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Twists::Landing l = twists.Play(rules, ends, steps[i].move);
    EXPECT_EQ(l.freed, steps[i].freed) << "step " << i;
    EXPECT_EQ(l.wound, steps[i].wound) << "step " << i;
    if (i == 1) {
      EXPECT_EQ(twists.Of(0, 1), 2);
      EXPECT_EQ(ends[0], 4);  // both stayed
      EXPECT_EQ(ends[1], 5);
    }
  }
  EXPECT_TRUE(BoardRules::IsClear(ends));
}

}  // namespace
