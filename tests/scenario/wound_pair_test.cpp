// A pair wound once round each other crosses nothing flat, yet the ropes touch, so the contact
// test keeps both; carried back the way they came they unwind and leave. The physics steps a
// fixed 1/60 s, so a slow machine (10 frames per second) plays the same.
#include <gtest/gtest.h>

#include <string>

#include "game/my_game_manager.h"
#include "tests/board/board_world.h"

namespace {

using boardtest::BoardSetup;
using boardtest::BoardWorld;
using boardtest::TestAssets;

struct Case {
  float fps;
  int type;  // 0 short ropes, 1 long
};

class WoundPairTest : public ::testing::TestWithParam<Case> {};

std::string OnBoard(const MyGameManager& gm) {
  std::string s;
  for (int id : gm.currRopes) s += std::to_string(id) + " ";
  return "on the board: " + s;
}

TEST_P(WoundPairTest, StaysWhenUncrossedFlatAndLeavesWhenUnwound) {
  const Case c = GetParam();
  // Rope 0's head is left of rope 1's; the ends start in the same order, on points 1 and 3.
  static const TestAssets shortAssets({{.level = 5, .type = 0, .points = {1, 3}}});
  static const TestAssets longAssets({{.level = 5, .type = 1, .points = {1, 3}}});
  BoardWorld w(c.type == 1 ? longAssets.Dir() : shortAssets.Dir());
  w.frameTime = 1.0f / c.fps;
  w.Start(5);
  MyGameManager& gm = MyGameManager::Instance();
  auto wait = [&](float seconds) { w.Frames(static_cast<int>(seconds * c.fps)); };
  auto move = [&](int from, int to) {
    w.Driver().TapPoint(from);
    w.Driver().TapPoint(to);
    wait(0.5f);
  };
  wait(2.5f);
  ASSERT_EQ(gm.currRopes.size(), 2u);
  move(1, 4);  // rope 0 over rope 1's end: they cross
  move(3, 5);  // rope 1 over rope 0's end the same way: uncrossed flat, wound once
  EXPECT_EQ(gm.currRopes.size(), 2u) << "a wound pair left; " << OnBoard(gm);
  wait(3.0f);  // idle: still wound, still on the board
  move(5, 3);  // back the way it came: crossing again
  move(4, 1);  // unwound
  wait(0.5f);
  EXPECT_TRUE(gm.currRopes.empty()) << "an unwound pair stayed; " << OnBoard(gm);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, WoundPairTest,
                         ::testing::Values(Case{60.0f, 0}, Case{10.0f, 0}, Case{60.0f, 1}, Case{10.0f, 1}),
                         [](const auto& param) {
                           return std::to_string(static_cast<int>(param.param.fps)) + "fps" +
                                  (param.param.type == 1 ? "Long" : "Short");
                         });

}  // namespace
