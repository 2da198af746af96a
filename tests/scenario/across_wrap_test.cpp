// A freed rope lying across a wrap: two ropes wound round each other by carries, their turn
// spanning the line of a third that crosses nothing. The braid can pull the third out one way, so
// it is unlinked from the pair and leaves at its landing, whether or not the turn brushes it at the
// contact test; the pair stays, held by each other. Played through the real game at a normal and a
// slow machine's frame rate, with the game's braid checked against the level tools' after every
// landing (the tools' walk and the game must agree, or the fairness figures judge another game).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/my_game_manager.h"
#include "rules/board_rules.h"
#include "tests/board/board_world.h"
#include "tests/scenario/model_play.h"
#include "tools/fairness/shipped_boards.h"
#include "tools/levelgen/braid.h"
#include "tools/levelgen/level_design.h"
#include "tools/levelgen/twists.h"

namespace {

using boardtest::BoardWorld;
using boardtest::TestAssets;
constexpr int kOff = BoardRules::kOffBoard;

struct Play {
  float fps;
  bool drag;  // every end dragged to its point instead of tapped there
};

class AcrossWrapTest : public ::testing::TestWithParam<Play> {};

TEST_P(AcrossWrapTest, TheRopeAcrossLeavesAndThePairStays) {
  const float fps = GetParam().fps;
  // Three short ropes, flat and apart: ends on points 0, 2, 4, each in its own depth layer.
  static const TestAssets assets({{.level = 5, .type = 0, .points = {0, 2, 4}, .layers = {0, 1, 2}}});
  const levelgen::Board board{3, 0, {0, 2, 4, kOff}, {0, 1, 2, 0}};
  // Ropes 0 and 2 end wound round each other across rope 1's line (tests/levels/braid_test.cpp,
  // "AcrossAWrap"); every landing before the last frees nothing.
  const std::vector<BoardMove> moves = {{0, 0, 5}, {1, 2, 3}, {2, 4, 0}, {0, 5, 1}, {2, 0, 4}};

  BoardWorld w(assets.Dir());
  w.frameTime = 1.0f / fps;
  w.Start(5);
  MyGameManager& gm = MyGameManager::Instance();
  w.Frames(static_cast<int>(2.5f * fps));
  scenariotest::ModelPlay model(board);
  ASSERT_TRUE(gm.braid.Braid().has_value());
  EXPECT_EQ(gm.braid.Braid()->Key(), model.braid.Key()) << "the game read another braid off the rest shapes";
  levelgen::Twists::Landing last;
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const BoardMove& m = moves[i];
    SCOPED_TRACE("move " + std::to_string(i + 1) + ": rope " + std::to_string(m.rope) + " " + std::to_string(m.from) +
                 "->" + std::to_string(m.to));
    last = model.Play(m);
    if (GetParam().drag) {
      w.Driver().DragPoint(m.from, m.to);
    } else {
      w.Driver().TapPoint(m.from);
      w.Driver().TapPoint(m.to);
    }
    w.Frames(static_cast<int>(0.5f * fps));
    ASSERT_EQ(w.RopesOnBoard(), model.OnBoard()) << "ropes on the board (mask by id)";
    ASSERT_TRUE(gm.braid.Braid().has_value());
    EXPECT_EQ(gm.braid.Braid()->Key(), model.braid.Key()) << "the game's braid and the tools' parted";
  }
  EXPECT_EQ(last.acrossWrap, 2u) << "the last landing is not the one this test is about";
  EXPECT_EQ(w.RopesOnBoard(), 5u) << "rope 1 left, the wound pair 0-2 stayed";
  // Reeled in past the turn, it must not have dragged the pair out of it: an end of the pair put
  // back on its own point (a landing, a contact test) still leaves both on the board.
  w.Frames(static_cast<int>(2.0f * fps));
  w.Driver().TapPoint(4);
  w.Driver().TapPoint(4);
  w.Frames(static_cast<int>(0.5f * fps));
  EXPECT_EQ(w.RopesOnBoard(), 5u) << "the wound pair let go after the rope across it reeled in";
}

INSTANTIATE_TEST_SUITE_P(FrameRates, AcrossWrapTest,
                         ::testing::Values(Play{60.0f, false}, Play{10.0f, false}, Play{60.0f, true}),
                         [](const auto& param) {
                           return std::to_string(static_cast<int>(param.param.fps)) + "fps" + (param.param.drag ? "Drag" : "Tap");
                         });

}  // namespace

namespace {

// The game reads the braid off the rest shapes it loads (the blueprint files, to 1e-4); the tools
// off the shapes they build. Every shipped board must start with the same braid in both.
TEST(BoardBraidTest, EveryShippedBoardStartsWithTheToolsBraid) {
  const auto boards = fairness::ReadShippedBoards(std::string(SNARLIX_SOURCE_DIR) + "/assets");
  ASSERT_EQ(boards.size(), 94u);
  BoardWorld w;
  w.Start(1);
  MyGameManager& gm = MyGameManager::Instance();
  for (const fairness::ShippedBoard& b : boards) {
    if (b.challenge)
      gm.LoadChallengeLevel(b.level);
    else
      gm.LoadLevel(b.level);
    ASSERT_TRUE(gm.braid.Braid().has_value()) << b.Name();
    EXPECT_EQ(gm.braid.Braid()->Key(), levelgen::Braid::Initial(b.board).Key()) << b.Name();
  }
}

// A restart (and every other load: they all set the board up the same way) reads the braid off the
// rest shapes again, not the carries of the attempt before; after it, the carries count again.
TEST(BoardBraidTest, ARestartStartsFromTheRestShapesAgain) {
  static const TestAssets assets({{.level = 5, .type = 0, .points = {0, 2, 4}, .layers = {0, 1, 2}}});
  const levelgen::Board board{3, 0, {0, 2, 4, kOff}, {0, 1, 2, 0}};
  BoardWorld w(assets.Dir());
  w.Start(5);
  MyGameManager& gm = MyGameManager::Instance();
  w.Frames(150);
  const std::string start = levelgen::Braid::Initial(board).Key();
  w.Driver().TapPoint(0);
  w.Driver().TapPoint(5);
  w.Frames(30);
  ASSERT_TRUE(gm.braid.Braid().has_value());
  EXPECT_NE(gm.braid.Braid()->Key(), start) << "a carry over two ends left the braid as it was";
  gm.LoadLevel(5);  // a restart's load (ReStart also shows the main window, which this world has not)
  w.Frames(150);
  ASSERT_TRUE(gm.braid.Braid().has_value());
  EXPECT_EQ(gm.braid.Braid()->Key(), start);
  w.Driver().TapPoint(0);
  w.Driver().TapPoint(5);
  EXPECT_NE(gm.braid.Braid()->Key(), start);
}

}  // namespace
