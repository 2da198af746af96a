// The level manager setting levels up: which row, where the bar sits, the scene as the layout.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "board/rope_handle_control.h"
#include "board/runtime_rope.h"
#include "game/gang.h"
#include "platform/engine/random.h"
#include "platform/scene/game_object.h"
#include "player/my_game_info.h"
#include "rules/board_layout.h"
#include "rules/level_rows.h"
#include "tests/board/test_tables.h"

namespace {

using boardtest::TablesBoard;

// A level past the table is replaced by a drawn one, and the drawn number is also what currLevel
// holds, so the player's info and the loaded row must agree.
TEST(LevelManagerTest, LevelsBeyondTheTableDrawARowFrom15To79) {
  TablesBoard b;
  // One draw could land in range by chance, so six seeds are tried. Each is set again before its
  // load, which makes a failing draw repeatable.
  for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    plat::SetRandomSeed(seed);
    b.gm.LoadLevel(81);
    int level = MyGameInfo::Instance().currLevel();
    EXPECT_GE(level, 15);
    EXPECT_LE(level, 79);
    EXPECT_EQ(b.gm.levelConfig->level(), level);
  }
  // EXPECT failures do not leave the test, so this is reached even after a bad draw and the last
  // fixed seed does not carry over.
  plat::SetRandomSeed(std::nullopt);
  // 80 still has its own row. The draw stops at 79, so getting 80 back shows that nothing was
  // drawn.
  b.gm.LoadLevel(80);
  EXPECT_EQ(b.gm.levelConfig->level(), 80);
}

TEST(LevelManagerTest, TheBarSitsHigherForLongRopes) {
  TablesBoard b;
  // Only type 1 raises the bar, from 2.0 to 4.07; its depth stays the same, and the first head
  // must share the bar's height.
  const std::pair<int, float> table[] = {{1, 2.0f}, {2, 4.07f}, {3, 2.0f}};  // types 0, 1, 2
  for (auto [level, y] : table) {
    b.gm.LoadLevel(level);
    glm::vec3 p = b.scene.Find("Gang")->transform().Position();
    EXPECT_FLOAT_EQ(p.y, y) << "level " << level;
    EXPECT_FLOAT_EQ(p.z, -2.23f);
    EXPECT_FLOAT_EQ(b.Control().heads[0]->transform().Position().y, y);
  }
  // The loop leaves level 3 loaded, so these checks rely on the table's last entry having three
  // ropes.
  EXPECT_EQ(b.gm.currRopes, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(b.gm.ropeIds.size(), 3u);
  // Going back from three ropes to one must switch off what the larger level turned on.
  b.gm.LoadLevel(1);
  EXPECT_FALSE(b.Rope(2).gameObject().ActiveSelf());
  EXPECT_FALSE(b.Rope(3).gameObject().ActiveSelf());
  EXPECT_EQ(b.gm.ropeIds.size(), 1u);
}

TEST(LevelManagerTest, TheSceneIsTheBoardLayout) {
  // The rules judge crossings on BoardLayout; the scene the player sees must be the same board.
  TablesBoard b;
  // The loop below indexes points up to kPointCount, so a shorter vector has to stop the test
  // here.
  ASSERT_EQ(b.Control().points.size(), static_cast<std::size_t>(BoardLayout::kPointCount));
  for (int i = 0; i < BoardLayout::kPointCount; ++i) {
    const glm::vec3 p = b.Control().points[static_cast<std::size_t>(i)]->transform().Position();
    const glm::vec3 want = BoardLayout::PointPosition(i);
    EXPECT_FLOAT_EQ(p.x, want.x) << "point " << i;
    EXPECT_FLOAT_EQ(p.y, want.y) << "point " << i;
    EXPECT_FLOAT_EQ(p.z, want.z) << "point " << i;
  }
  // The spacing exists twice, in the scene's component and in the layout; changing one alone fails
  // here.
  EXPECT_FLOAT_EQ(b.scene.Find("Gang")->GetComponent<Gang>()->offset, BoardLayout::kHeadSpacing);
  for (int level : {1, 2, 3}) {  // types 0, 1, 2
    b.gm.LoadLevel(level);
    // A head's place depends on both the rope count and the type, so both come from the loaded
    // row.
    const int n = b.gm.levelConfig->ropeNumber(), type = b.gm.levelConfig->type();
    for (int k = 0; k < n; ++k) {
      const glm::vec3 head = b.Control().heads[static_cast<std::size_t>(k)]->transform().Position();
      const glm::vec3 want = BoardLayout::HeadPosition(k, n, type);
      EXPECT_FLOAT_EQ(head.x, want.x) << "level " << level << " rope " << k;
      EXPECT_FLOAT_EQ(head.y, want.y) << "level " << level << " rope " << k;
      EXPECT_FLOAT_EQ(head.z, want.z) << "level " << level << " rope " << k;
    }
  }
}

}  // namespace
