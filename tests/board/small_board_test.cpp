// The small board is only worth its tests while its ropes are the game's: set up from the same
// row, they hang where a level load hangs them.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "board/rope_handle_control.h"
#include "board/runtime_rope.h"
#include "platform/rope/rope.h"
#include "platform/scene/game_object.h"
#include "tests/board/small_board.h"
#include "tests/board/test_tables.h"

namespace {

using boardtest::SmallBoard;
using boardtest::TablesBoard;

TEST(SmallBoardTest, ItsRopesHangWhereALevelLoadHangsThem) {
  std::vector<std::vector<glm::vec3>> game, small;
  {
    TablesBoard b(1);  // two ropes on points 3 and 2
    b.Frames(60);
    for (int k = 0; k < 2; ++k) b.Rope(k).rope->CopyPositions(game.emplace_back());
    EXPECT_FALSE(b.Rope(2).gameObject().ActiveSelf());
  }
  SmallBoard b({.points = {3, 2}});
  b.Frames(60);
  for (int k = 0; k < 2; ++k) b.Rope(k).rope->CopyPositions(small.emplace_back());
  EXPECT_FALSE(b.Rope(2).gameObject().ActiveSelf());
  for (std::size_t k = 0; k < 2; ++k) {
    ASSERT_EQ(small[k].size(), game[k].size()) << "rope " << k;
    for (std::size_t i = 0; i < game[k].size(); ++i)
      EXPECT_LT(glm::distance(small[k][i], game[k][i]), 1e-4f) << "rope " << k << " particle " << i;
    EXPECT_EQ(b.Control().ends[k]->transform().Position(), b.Control().points[k == 0 ? 3u : 2u]->transform().Position());
  }
}

}  // namespace
