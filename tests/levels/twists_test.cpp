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

// Rope 0's head is left of rope 1's; ends 4 and 1 cross. Lifted ends always pass in front, so
// whether the move that uncrosses the pair also unwinds it depends on who lay in front.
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
    unsigned freed = 0, wound = 0;
    for (const BoardMove& m : c.moves) {
      const Twists::Landing l = twists.Play(rules, ends, m);
      freed |= l.freed;
      wound |= l.wound;
    }
    EXPECT_EQ(freed, 3u) << c.name << ": the crossing rule frees both either way";
    EXPECT_EQ(wound == 0, c.clean) << c.name;
    EXPECT_EQ(BoardRules::IsClear(ends), c.clean) << c.name << ": wound ropes stay on the board";
  }
}

// Shortest solutions as the ropes play them, from boards that start crossed or wound.
TEST(Twists, SolveFindsTheShortestWayAsTheRopesPlayIt) {
  struct SolveCase {
    const char* name;
    Board board;
    int moves;
  };
  Board wound{2, 0, {1, 3, kOff, kOff}, {0, 1, 0, 0}};
  wound.woundWith = {1, 0, -1, -1};
  wound.winding = {2, 2, 0, 0};
  Board woundBack = wound;
  woundBack.winding = {-2, -2, 0, 0};
  // Rope 2 crosses rope 1 and is wound with rope 0 (adjacent layers 1 and 2).
  Board threeRopes{3, 1, {0, 4, 2, kOff}, {1, 0, 2, 0}};
  threeRopes.woundWith = {2, -1, 0, -1};
  threeRopes.winding = {2, 0, 2, 0};
  const std::vector<SolveCase> cases = {
      // The far corners need two moves whoever lies in front.
      {"CrossedCornersFront0", {2, 0, {5, 0, kOff, kOff}, {1, 0, 0, 0}}, 2},
      {"CrossedCornersFront1", {2, 0, {5, 0, kOff, kOff}, {0, 1, 0, 0}}, 2},
      // One turn is two crossings to undo, and its sign decides which carries undo them: at +2
      // each needs an end to pass over the other's towards -x, and from points 1 and 3 the second
      // pass needs a move to make room first; at -2 rope 0 goes right over rope 1's end and rope
      // 1 follows.
      {"WoundPair", wound, 3},
      {"WoundPairOtherWay", woundBack, 2},
      {"WoundPairAndACrossing", threeRopes, 4},
  };
  for (const SolveCase& c : cases) {
    const auto solution = Twists::Solve(c.board);
    ASSERT_TRUE(solution.has_value()) << c.name;
    EXPECT_EQ(int(solution->size()), c.moves) << c.name;
    const BoardRules rules(c.board.ropeCount, c.board.type);
    BoardRules::Ends ends = c.board.ends;
    Twists twists = Twists::Initial(c.board);
    for (const BoardMove& m : *solution) twists.Play(rules, ends, m);
    EXPECT_TRUE(BoardRules::IsClear(ends)) << c.name;
    // Nothing shorter: the search limited to one move less finds nothing.
    EXPECT_FALSE(Twists::Solve(c.board, int(solution->size()) - 1).has_value()) << c.name;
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
