// Lifting, carrying and landing rope ends through the real input path.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "board/handle_point.h"
#include "board/rope_handle_control.h"
#include "board/runtime_rope.h"
#include "platform/input/input.h"
#include "platform/rope/rope_solver.h"
#include "platform/scene/game_object.h"
#include "rules/board_layout.h"
#include "tests/board/test_tables.h"

namespace {

using boardtest::TablesBoard;

TEST(HandleControlTest, APressReleasedInTheSameFrameNeverBlocksTheController) {
  TablesBoard b;
  glm::vec2 p = b.Driver().PointScreen(2);
  b.input.PointerDown(p);
  b.input.PointerUp(p);
  b.Frames(30);
  EXPECT_EQ(b.Count("lift"), 1);
  EXPECT_FALSE(b.Control().isMoving);
  EXPECT_NE(b.Control().LiftedEnd(), nullptr) << "the end stays lifted, waiting for its destination";
  b.Driver().TapPoint(5);
  b.Frames(5);
  EXPECT_EQ(b.Count("win"), 1);
}

TEST(HandleControlTest, TappingTheOriginLandsThereWithoutAMove) {
  TablesBoard b;
  b.Driver().TapPoint(2);
  b.Driver().TapPoint(2);
  EXPECT_EQ(b.Count("landing"), 1);
  EXPECT_EQ(b.Count("move"), 0);
  EXPECT_EQ((*b.First("landing"))["point"], 2);
  EXPECT_EQ(b.Control().points[2]->GetComponent<HandlePoint>()->handle, b.Control().ends[1]);
}

TEST(HandleControlTest, ADragMovesAtTheReleaseAndLandsLater) {
  TablesBoard b;
  b.Driver().DragPoint(2, 5);
  ASSERT_EQ(b.Count("move"), 1);
  ASSERT_EQ(b.Count("landing"), 1);
  EXPECT_EQ((*b.First("landing"))["point"], 5);
  // The 0.2 s landing follows the release.
  EXPECT_GE(b.FrameOf("landing") - b.FrameOf("move"), 11);
}

TEST(HandleControlTest, ATapMoveTravelsThenLandsAndMovesTogether) {
  TablesBoard b;
  b.Driver().TapPoint(2);
  b.Driver().TapPoint(1);  // 0.8 units across and 1.17 down: 0.33 s of travel
  ASSERT_EQ(b.Count("landing"), 1);
  ASSERT_EQ(b.Count("move"), 1);
  auto names = b.Names();
  auto landing = std::find(names.begin(), names.end(), "landing");
  EXPECT_EQ(*(landing + 1), "move") << "a tap-move raises OnDown, then OnMove";
  EXPECT_EQ(b.FrameOf("landing"), b.FrameOf("move"));
  EXPECT_EQ(b.Count("armed"), 0) << "the ropes still cross";
}

// A carried end faster than the solver lets a rope particle move drags its rope behind it and
// plucks it, which shakes a wound pair apart: a tap-move's travel, short or long, stays within the
// solver's speed cap from its first frame to its landing.
TEST(HandleControlTest, ATravelNeverOutrunsTheRopeItCarries) {
  for (int to : {1, 5}) {  // the next point, and three points away
    TablesBoard b;
    const float cap = b.Rope(1).solver->World().Settings().maxSpeed;
    b.Driver().TapPoint(2);
    plat::GameObject* end = b.Control().ends[1];
    glm::vec3 last = end->transform().Position();
    float fastest = 0.0f;
    glm::vec2 p = b.Driver().PointScreen(to);
    b.input.PointerDown(p);
    for (int frame = 0; frame < 120 && (frame == 0 || b.Control().IsAnimating()); ++frame) {
      if (frame == 1) b.input.PointerUp(p);
      b.Frame();
      const glm::vec3 now = end->transform().Position();
      fastest = std::max(fastest, glm::distance(now, last) / b.frameTime);
      last = now;
    }
    EXPECT_EQ(b.Count("landing"), 1) << "to point " << to;
    EXPECT_LE(fastest, cap) << "to point " << to;
    EXPECT_GT(fastest, 0.5f * cap) << "to point " << to << ": a travel that crawls";
  }
}

TEST(HandleControlTest, TheDraggedEndFollowsThePointerInXOnly) {
  TablesBoard b;
  auto& in = b.input;
  glm::vec2 from = b.Driver().PointScreen(2), to = b.Driver().PointScreen(4);
  in.PointerDown(from);
  b.Frames(15);  // the lift is done and the pointer is still held
  plat::GameObject* end = b.Control().ends[1];
  glm::vec3 lifted = end->transform().Position();
  EXPECT_NEAR(lifted.y, BoardLayout::kFloorY + 0.6f, 1e-4f);  // the floor point plus the lift
  EXPECT_NEAR(lifted.z, -3.6f, 1e-4f);
  in.PointerMove(to);
  b.Frames(30);
  glm::vec3 dragged = end->transform().Position();
  EXPECT_GT(dragged.x, lifted.x + 0.5f);
  EXPECT_FLOAT_EQ(dragged.y, lifted.y);
  EXPECT_FLOAT_EQ(dragged.z, lifted.z);
}

TEST(HandleControlTest, ALoadDuringATravelStopsItWithoutALanding) {
  TablesBoard b;
  b.Driver().TapPoint(2);
  glm::vec2 p = b.Driver().PointScreen(5);
  b.input.PointerDown(p);
  b.Frame();
  b.input.PointerUp(p);
  b.Frames(5);  // 2.4 units across and 1.17 down take 0.59 s
  ASSERT_TRUE(b.Control().IsAnimating());
  b.gm.LoadLevel(1);
  b.Frames(60);
  EXPECT_EQ(b.Count("landing"), 0);
  EXPECT_EQ(b.Count("armed"), 0);
  // Each end is recorded on exactly the point it was set up on.
  for (int k = 0; k < 2; ++k) {
    int records = 0;
    for (auto* pt : b.Control().points) records += pt->GetComponent<HandlePoint>()->handle == b.Control().ends[static_cast<std::size_t>(k)];
    EXPECT_EQ(records, 1) << "rope " << k;
  }
  // The load dropped the lift too: the next tap on an end is a first tap that lifts it.
  EXPECT_EQ(b.Control().LiftedEnd(), nullptr);
  b.ClearEvents();
  b.Driver().TapPoint(2);
  EXPECT_EQ(b.Names(), (std::vector<std::string>{"lift", "sound"}));
  EXPECT_NE(b.Control().LiftedEnd(), nullptr);
}

}  // namespace
