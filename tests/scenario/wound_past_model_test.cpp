// A pair wound further than the puzzle needs (five half-turns, past Twists::kMaxTwist, where the
// solver never goes but a player can) must keep its winding, and a rope wound with one of its
// ropes must stay when a landing uncrosses it flatly. Wound that tight, the pair climbs to the bar;
// without the bar as a ceiling for the ropes (RopeSolver "ceiling"), one rope slid over the other's
// head, the braid the ropes make parted from the one the carries made, and a rope the model calls
// wound later touched nothing and left. The moves are a play of the fairness walk on level 11 (its
// board rebuilt here), cut down to the 26 that still showed it. Played at a normal and a slow
// machine's frame rate; after every landing the ropes on the board and the braid read off their
// particles must be the model's.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "board/runtime_rope.h"
#include "game/my_game_manager.h"
#include "platform/rope/rope_actor.h"
#include "platform/rope/rope_solver.h"
#include "platform/rope/rope_world.h"
#include "rules/board_rules.h"
#include "rules/rope_braid.h"
#include "tests/board/board_world.h"
#include "tests/scenario/model_play.h"
#include "tools/levelgen/braid.h"
#include "tools/levelgen/level_design.h"
#include "tools/levelgen/twists.h"

namespace {

using boardtest::BoardWorld;
using boardtest::TestAssets;
constexpr int kOff = BoardRules::kOffBoard;

// The braid's free group images without the mask of ropes on the board: the ropes' own braid is
// read with the ropes on the board numbered from 0.
std::string Images(const RopeBraid& b) {
  const std::string k = b.Key();
  return k.substr(k.find(':'));
}

// The braid the ropes on the board make now, read off their particles.
std::optional<std::string> RopesOwnBraid(BoardWorld& w, const MyGameManager& gm) {
  plat::RopeWorld& rw = w.Rope(0).solver->World();
  std::vector<int> ids = gm.currRopes;
  std::sort(ids.begin(), ids.end());
  std::vector<std::vector<glm::vec3>> shapes;
  for (int id : ids) {
    const int r = w.Rope(id).rope->RopeId();
    std::vector<glm::vec3>& s = shapes.emplace_back();
    for (int i = 0; i < rw.ActiveCount(r); ++i) s.push_back(rw.Position(rw.FirstParticle(r) + i));
  }
  const std::optional<RopeBraid> b = RopeBraid::FromShapes(shapes);
  if (!b) return std::nullopt;
  return Images(*b);
}

class WoundPastTheModelTest : public ::testing::TestWithParam<float> {};

TEST_P(WoundPastTheModelTest, TheWindingHoldsAndTheWoundRopeStays) {
  const float fps = GetParam();
  // Level 11's board: rope 0 on point 5 crossing both others, ropes 1 and 2 on points 2 and 4
  // wound +2 round each other.
  static const TestAssets assets(
      {{.level = 5, .type = 0, .points = {5, 2, 4}, .layers = {2, 1, 0}, .partners = {-1, 2, 1}, .winding = 2}});
  const levelgen::Board board{3, 0, {5, 2, 4, kOff}, {2, 1, 0, 0}, {-1, 2, 1, -1}, {0, 2, 2, 0}};
  // Ropes 0 and 1 end six half-turns round each other (move 21), ropes 1 and 2 three; the last
  // move takes 0-1 back to five and 1-2 to two, uncrossing rope 2 flatly: wound, it must stay.
  const std::vector<BoardMove> moves = {
      {1, 2, 1}, {1, 1, 0}, {0, 5, 1}, {1, 0, 2}, {0, 1, 3}, {1, 2, 0}, {2, 4, 5}, {1, 0, 2}, {0, 3, 4},
      {0, 4, 0}, {0, 0, 3}, {1, 2, 0}, {2, 5, 4}, {0, 3, 1}, {1, 0, 3}, {0, 1, 5}, {1, 3, 0}, {0, 5, 1},
      {2, 4, 2}, {2, 2, 3}, {1, 0, 5}, {0, 1, 4}, {0, 4, 0}, {0, 0, 4}, {0, 4, 1}, {1, 5, 0}};

  BoardWorld w(assets.Dir());
  w.frameTime = 1.0f / fps;
  w.Start(5);
  MyGameManager& gm = MyGameManager::Instance();
  w.Frames(static_cast<int>(2.5f * fps));
  scenariotest::ModelPlay model(board);
  ASSERT_EQ(RopesOwnBraid(w, gm), Images(model.braid)) << "the board does not start as level 11";
  int widest = 0;
  levelgen::Twists::Landing last;
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const BoardMove& m = moves[i];
    SCOPED_TRACE("move " + std::to_string(i + 1) + ": rope " + std::to_string(m.rope) + " " + std::to_string(m.from) +
                 "->" + std::to_string(m.to));
    last = model.Play(m);
    widest = std::max(widest, model.twists.MaxTwist());
    w.Driver().TapPoint(m.from);
    w.Driver().TapPoint(m.to);
    ASSERT_EQ(w.RopesOnBoard(), model.OnBoard()) << "ropes on the board (mask by id)";
    w.Frames(static_cast<int>(0.5f * fps));
    ASSERT_EQ(RopesOwnBraid(w, gm), Images(model.braid)) << "the ropes unwound through each other or over a head";
  }
  EXPECT_GT(widest, levelgen::Twists::kMaxTwist) << "the moves no longer wind a pair past the model";
  EXPECT_EQ(last.wound, 4u) << "the last landing is not the one this test is about";
  EXPECT_EQ(w.RopesOnBoard(), 7u) << "rope 2, wound with rope 1, left";
}

INSTANTIATE_TEST_SUITE_P(FrameRates, WoundPastTheModelTest, ::testing::Values(60.0f, 10.0f),
                         [](const auto& param) { return std::to_string(static_cast<int>(param.param)) + "fps"; });

}  // namespace
