#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "rules/board_rules.h"

namespace {

using Ends = BoardRules::Ends;
constexpr int kOff = BoardRules::kOffBoard;

// Every placement of n ropes on distinct points.
void ForEachPlacement(int n, const std::function<void(const Ends&)>& visit) {
  Ends ends;
  ends.fill(kOff);
  std::function<void(int)> place = [&](int rope) {
    if (rope == n) return visit(ends);
    for (int p = 0; p < BoardRules::kPointCount; ++p) {
      if (std::find(ends.begin(), ends.begin() + rope, p) != ends.begin() + rope) continue;
      ends[std::size_t(rope)] = p;
      place(rope + 1);
    }
    ends[std::size_t(rope)] = kOff;
  };
  place(0);
}

// Is there any way to clear the board in at most `budget` moves? Plain exhaustive search, kept
// apart from the breadth-first solver so the two can check each other.
bool ClearsWithin(const BoardRules& rules, const Ends& ends, int budget) {
  if (BoardRules::IsClear(ends)) return true;
  if (budget == 0) return false;
  for (const BoardMove& m : rules.LegalMoves(ends))
    if (ClearsWithin(rules, rules.Apply(ends, m), budget - 1)) return true;
  return false;
}

TEST(BoardRules, StandardBoardPositions) {
  EXPECT_FLOAT_EQ(BoardLayout::PointPosition(0).x, -2.0f);
  EXPECT_FLOAT_EQ(BoardLayout::PointPosition(5).x, 2.0f);
  EXPECT_FLOAT_EQ(BoardLayout::PointPosition(2).z, -2.6f);
  EXPECT_FLOAT_EQ(BoardLayout::HeadPosition(0, 4, 0).x, -0.9f);
  EXPECT_FLOAT_EQ(BoardLayout::HeadPosition(3, 4, 0).x, 0.9f);
  EXPECT_FLOAT_EQ(BoardLayout::HeadPosition(1, 2, 0).x, 0.3f);
  EXPECT_FLOAT_EQ(BoardLayout::HeadPosition(1, 3, 1).y, 4.07f);
  EXPECT_FLOAT_EQ(BoardLayout::HeadPosition(1, 3, 2).y, 2.0f);
}

// With heads on one line and ends on another, two ropes cross exactly when their heads and ends
// come in opposite orders; the segment test must agree on every board, long or short.
TEST(BoardRules, CrossingIsOppositeOrderOnEveryBoard) {
  for (int type : {0, 1}) {
    for (int n = 2; n <= BoardRules::kMaxRopes; ++n) {
      const BoardRules rules(n, type);
      ForEachPlacement(n, [&](const Ends& ends) {
        for (int a = 0; a < n; ++a)
          for (int b = a + 1; b < n; ++b)
            ASSERT_EQ(rules.Crosses(ends, a, b), ends[std::size_t(a)] > ends[std::size_t(b)])
                << "type " << type << " ropes " << a << "@" << ends[std::size_t(a)] << " " << b << "@"
                << ends[std::size_t(b)];
      });
    }
  }
}

TEST(BoardRules, LandingRemovesExactlyTheRopesThatCrossNothing) {
  const BoardRules rules(3, 0);
  // 0 and 1 cross; 2 lies clear to the right of both.
  EXPECT_EQ(rules.CrossingRopes({3, 1, 5, kOff}), (std::vector<int>{0, 1}));
  EXPECT_EQ(rules.Land({3, 1, 5, kOff}), (Ends{3, 1, kOff, kOff}));
  // 0 crosses both others, which do not cross each other: all stay.
  EXPECT_EQ(rules.Land({5, 1, 2, kOff}), (Ends{5, 1, 2, kOff}));
  // In order: everything leaves at once.
  EXPECT_EQ(rules.Land({0, 2, 4, kOff}), (Ends{kOff, kOff, kOff, kOff}));
  // A rope alone crosses nothing and leaves on the next landing.
  EXPECT_EQ(rules.Land({kOff, 4, kOff, kOff}), (Ends{kOff, kOff, kOff, kOff}));
}

TEST(BoardRules, MovesGoOnlyToFreePoints) {
  const BoardRules rules(2, 0);
  const auto moves = rules.LegalMoves({5, 0, kOff, kOff});
  ASSERT_EQ(moves.size(), 8u);
  for (const BoardMove& m : moves) {
    EXPECT_NE(m.to, 5);
    EXPECT_NE(m.to, 0);
  }
  EXPECT_EQ(moves.front(), (BoardMove{0, 5, 1}));
  EXPECT_EQ(moves.back(), (BoardMove{1, 0, 4}));
}

TEST(BoardRules, SolveGivesAShortestReplayableSolution) {
  for (int n = 2; n <= BoardRules::kMaxRopes; ++n) {
    const BoardRules rules(n, n % 2);
    ForEachPlacement(n, [&](const Ends& start) {
      const auto solution = rules.Solve(start);
      ASSERT_TRUE(solution.has_value());
      Ends at = start;
      for (const BoardMove& m : *solution) {
        const auto legal = rules.LegalMoves(at);
        ASSERT_NE(std::find(legal.begin(), legal.end(), m), legal.end());
        ASSERT_EQ(m.from, at[std::size_t(m.rope)]);
        at = rules.Apply(at, m);
      }
      EXPECT_TRUE(BoardRules::IsClear(at));
      if (!solution->empty()) {
        EXPECT_FALSE(ClearsWithin(rules, start, int(solution->size()) - 1));
      }
    });
  }
}

TEST(BoardRules, SolveEdgeCases) {
  const BoardRules rules(2, 0);
  EXPECT_EQ(rules.Solve({kOff, kOff, kOff, kOff}), std::vector<BoardMove>{});
  // Ropes already apart still need one landing before they leave.
  EXPECT_EQ(rules.Solve({0, 5, kOff, kOff})->size(), 1u);
  // The far corners: no single move can reverse the order.
  EXPECT_EQ(rules.Solve({5, 0, kOff, kOff})->size(), 2u);
  // Two ends on one point, or a rope the level does not have, is not a board.
  EXPECT_FALSE(rules.Solve({3, 3, kOff, kOff}).has_value());
  EXPECT_FALSE(rules.Solve({3, 1, 2, kOff}).has_value());
  // With no free point nothing can move, so crossed ropes stay crossed.
  BoardRules::Geometry cramped = BoardRules::StandardGeometry(2, 0);
  cramped.points.resize(2);
  EXPECT_FALSE(BoardRules(cramped).Solve({1, 0, kOff, kOff}).has_value());
}

}  // namespace
