#include <gtest/gtest.h>

#include <vector>

#include "rules/board_rules.h"
#include "tools/levelgen/braid.h"
#include "tools/levelgen/level_design.h"
#include "tools/levelgen/twists.h"

namespace {

using levelgen::Board;
using levelgen::Braid;
using levelgen::Twists;
constexpr int kOff = BoardRules::kOffBoard;

struct Played {
  Twists::Landing braided;  // the last landing, judged with the braid
  Twists::Landing pairwise;  // the same landing, judged by the twists alone
  Braid braid;
};

Played PlayAll(const Board& board, const std::vector<BoardMove>& moves) {
  const BoardRules rules(board.ropeCount, board.type);
  BoardRules::Ends ends = levelgen::StartEnds(board);
  Twists twists = Twists::Initial(board);
  Played out{{}, {}, Braid::Initial(board)};
  for (const BoardMove& m : moves) {
    BoardRules::Ends pairEnds = ends;
    Twists pairTwists = twists;
    out.pairwise = pairTwists.Play(rules, pairEnds, m);
    out.braided = levelgen::PlayBraided(rules, ends, twists, out.braid, m);
  }
  return out;
}

// Three short ropes, flat and apart at the start (heads in id order, ends on points 0, 2, 4).
const Board kFlatThree{3, 0, {0, 2, 4, kOff}, {0, 1, 2, 0}};

// Each case's last landing frees every rope left flat; what stays is what the braid holds.
TEST(Braid, HoldsWhatThePairwiseTwistsCannotSee) {
  struct Case {
    const char* name;
    std::vector<BoardMove> moves;
    unsigned freed, wound, pairwiseWound, acrossWrap;
  };
  const std::vector<Case> cases = {
      // Over rope 1's end and back in front (rope 2, crossing nothing, left at the first landing):
      // nothing is wound, both leave.
      {"OverAndBack", {{0, 0, 3}, {0, 3, 0}}, 3u, 0u, 0u, 0u},
      // Ropes 0 and 1 end wound (+-2); rope 2 has a zero count with each but is tangled round the
      // pair: the braid keeps it, the pairwise counts would let it go.
      {"ThreeRopeTangle", {{0, 0, 5}, {2, 4, 1}, {0, 5, 3}, {1, 2, 4}, {0, 3, 0}, {2, 1, 5}}, 7u, 7u, 3u, 0u},
      // Ropes 0 and 2 end wound round each other across rope 1's line: rope 1 can be pulled out
      // only one way, so it is flagged; it leaves like a free rope.
      {"AcrossAWrap", {{0, 0, 5}, {1, 2, 3}, {2, 4, 0}, {0, 5, 1}, {2, 0, 4}}, 7u, 5u, 5u, 2u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Played p = PlayAll(kFlatThree, c.moves);
    EXPECT_EQ(p.braided.freed, c.freed);
    EXPECT_EQ(p.braided.wound, c.wound);
    EXPECT_EQ(p.pairwise.wound, c.pairwiseWound);
    EXPECT_EQ(p.braided.acrossWrap, c.acrossWrap);
    // A rope that left takes its crossings along.
    EXPECT_EQ(p.braid.OnBoard(), c.wound);
  }
}

// A board that starts wound reads its braid off the rest shapes; it must be the braid of the
// carries that would wind the pair the same way, or the sign convention of the shapes is wrong.
TEST(Braid, AWoundStartIsTheBraidOfTheCarriesThatMakeIt) {
  struct Case {
    const char* name;
    Board flat;
    std::vector<BoardMove> carries;
    Board wound;
  };
  const std::vector<Case> cases = {
      {"Plus2", {2, 0, {1, 3, kOff, kOff}, {0, 1, 0, 0}}, {{0, 1, 4}, {1, 3, 5}},
       {2, 0, {4, 5, kOff, kOff}, {0, 1, 0, 0}, {1, 0, -1, -1}, {2, 2, 0, 0}}},
      {"Minus2", {2, 0, {2, 4, kOff, kOff}, {0, 1, 0, 0}}, {{1, 4, 1}, {0, 2, 0}},
       {2, 0, {0, 1, kOff, kOff}, {0, 1, 0, 0}, {1, 0, -1, -1}, {-2, -2, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoardRules::Ends ends = c.flat.ends;
    Braid carried = Braid::Initial(c.flat);
    EXPECT_TRUE(carried.Crossings().empty());
    for (const BoardMove& m : c.carries) {
      carried.Carry(ends, m);
      ends[std::size_t(m.rope)] = m.to;
    }
    const Braid start = Braid::Initial(c.wound);
    EXPECT_EQ(start.Key(), carried.Key());
    EXPECT_FALSE(start.FreeTo(0, false) || start.FreeTo(0, true));
    EXPECT_NE(Braid::Initial(c.flat).Key(), carried.Key());
  }
}

}  // namespace

namespace {

// The generator refuses a start whose wound pair has another rope's head or end between its own.
TEST(Braid, TheGeneratorSeesAWindingRoundAnotherRopesLine) {
  struct Case {
    const char* name;
    Board board;
    bool straddles;
  };
  const std::vector<Case> cases = {
      {"AdjacentPairNothingBetween", {3, 0, {5, 2, 4, kOff}, {2, 0, 1, 0}, {-1, 2, 1, -1}, {0, 2, 2, 0}}, false},
      {"HeadBetween", {3, 0, {1, 5, 3, kOff}, {0, 2, 1, 0}, {2, -1, 0, -1}, {2, 0, 2, 0}}, true},
      {"EndBetween", {3, 0, {1, 4, 2, kOff}, {0, 1, 2, 0}, {1, 0, -1, -1}, {-2, -2, 0, 0}}, true},
      {"NoWinding", {3, 0, {1, 4, 2, kOff}, {0, 1, 2, 0}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(levelgen::WindingStraddlesARope(c.board), c.straddles) << c.name;
}

}  // namespace
