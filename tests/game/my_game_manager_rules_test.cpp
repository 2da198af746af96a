// The crossing rule's removals and the win they end in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/rope_handle_control.h"
#include "platform/engine/event.h"
#include "platform/pool/effect_pool.h"
#include "player/my_game_info.h"
#include "tests/board/test_tables.h"

namespace {

using boardtest::TablesBoard;

// Both ropes leave in the same solver step, so the removals are gathered into one hint with count
// 2 instead of two hints with count 1.
TEST(CrossingRuleTest, TwoRopesLeavingInOneStepCheerOnceAfterTheWin) {
  TablesBoard b;
  b.TapTheWinningMove();
  EXPECT_EQ(b.Count("armed"), 2);
  ASSERT_EQ(b.Count("removed"), 2);
  EXPECT_EQ(b.FrameOf("removed"), b.FrameOf("win")) << "both ropes leave at the solver step after the landing";
  ASSERT_EQ(b.Count("rope_hint"), 1);
  EXPECT_EQ((*b.First("rope_hint"))["count"], 2);
  auto names = b.Names();
  auto win = std::find(names.begin(), names.end(), "win");
  auto hint = std::find(names.begin(), names.end(), "rope_hint");
  // The names are in event order, so the earlier iterator is the earlier event. A missing win
  // would give end() and fail here too.
  EXPECT_LT(win, hint);
  EXPECT_TRUE(b.gm.currRopes.empty());
  EXPECT_TRUE(b.Control().isMoving) << "input stays blocked after the win";
}

TEST(CrossingRuleTest, TheLastRemovalRunsItsStepsInOrder) {
  TablesBoard b;
  MyGameInfo::Instance().SetIsVibrator(1);
  std::vector<std::string> seen;
  auto* pool = plat::EffectPool::Find("Effects");
  ASSERT_NE(pool, nullptr);
  // The handlers check the pool at the moment each event is raised: no win effect yet at the win,
  // one by the time of the hint.
  plat::Connection onWin = b.gm.OnWin.Connect([&] {
    seen.push_back("win");
    EXPECT_EQ(pool->CreatedCount("effect_shengli"), 0u);
  });
  plat::Connection onHint = b.gm.OnRopeHint.Connect([&](int n) {
    seen.push_back("hint" + std::to_string(n));
    EXPECT_EQ(pool->CreatedCount("effect_shengli"), 1u) << "the win effect comes before the cheer";
    EXPECT_TRUE(b.Control().isMoving) << "input is blocked before the cheer";
  });
  b.ClearEvents();
  // As if rope 1 had left with this landing's first removal and rope 0 leaves now.
  b.gm.currRopes = {0};
  // One removal already counted plus the one below makes 2, hence "hint2". With rope 0 the only
  // one left, its removal empties the board and raises the win.
  b.gm.counter = 1;
  b.gm.RemoveRope(0);
  EXPECT_EQ(seen, (std::vector<std::string>{"win", "hint2"}));
  std::vector<std::string> lines;
  for (const auto& e : b.events) lines.push_back(e["event"].get<std::string>() + (e.contains("item") ? ":" + e["item"].get<std::string>() : "") +
                                                 (e.contains("method") ? ":" + e["method"].get<std::string>() : ""));
  EXPECT_EQ(lines, (std::vector<std::string>{"win", "sound:wancall", "rope_hint", "host:vibrate"}));
  // Half a second is 30 frames at 60 a second; one more lets the delayed vibration come. The count
  // of 2 includes the first.
  b.Frames(31);
  EXPECT_EQ(b.Count("host"), 2) << "the second vibration half a second later";
}

// Rope 0 stays, so no win adds to the events. The second removal comes before the first one's half
// second is up, and the total must be 2, not two for each removal. The last 40 frames outlast any
// half-second delay begun by the second.
TEST(CrossingRuleTest, TwoRemovalsWithinHalfASecondVibrateTwiceInAll) {
  TablesBoard b(3);  // three ropes
  MyGameInfo::Instance().SetIsVibrator(1);
  b.ClearEvents();
  b.gm.RemoveRope(2);
  b.Frames(18);  // 0.3 s
  b.gm.RemoveRope(1);
  b.Frames(40);
  EXPECT_EQ(b.Count("host"), 2);
  EXPECT_EQ(b.Count("win"), 0);
}

}  // namespace
