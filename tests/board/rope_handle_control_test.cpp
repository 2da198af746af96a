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
  b.Driver().TapPoint(1);  // 0.8 units across: the shortest travel, 0.33 s
  ASSERT_EQ(b.Count("landing"), 1);
  ASSERT_EQ(b.Count("move"), 1);
  auto names = b.Names();
  auto landing = std::find(names.begin(), names.end(), "landing");
  EXPECT_EQ(*(landing + 1), "move") << "a tap-move raises OnDown, then OnMove";
  EXPECT_EQ(b.FrameOf("landing"), b.FrameOf("move"));
  EXPECT_EQ(b.Count("armed"), 0) << "the ropes still cross";
}

// A tap-move's travel takes 0.2 s per unit across. A hop to the next point would then run its drop
// onto the point so fast that the end outran the rope solver's speed cap and plucked its rope (a
// wound pair beside it let go): no travel is quicker than 0.33 s, and a hop stays within the cap.
TEST(HandleControlTest, ATravelTakesItsTimeAndAHopNeverOutrunsTheRope) {
  struct Case {
    int to;
    float seconds;
    bool withinCap;
  };
  for (const Case& c : {Case{1, 0.33f, true},    // the next point: 0.8 across, at least 0.33 s
                        Case{4, 0.33f, false},   // two points: 1.6 across, 0.32 s, at least 0.33 s
                        Case{5, 0.48f, false}}) {  // three points: 2.4 across, 0.48 s
    TablesBoard b;
    const float cap = b.Rope(1).solver->World().Settings().maxSpeed;
    b.Driver().TapPoint(2);
    plat::GameObject* end = b.Control().ends[1];
    glm::vec3 last = end->transform().Position();
    float fastest = 0.0f;
    int frames = 0;
    glm::vec2 p = b.Driver().PointScreen(c.to);
    b.input.PointerDown(p);
    for (; frames < 120 && b.Count("landing") == 0; ++frames) {
      if (frames == 1) b.input.PointerUp(p);
      b.Frame();
      const glm::vec3 now = end->transform().Position();
      fastest = std::max(fastest, glm::distance(now, last) / b.frameTime);
      last = now;
    }
    EXPECT_EQ(b.Count("landing"), 1) << "to point " << c.to;
    EXPECT_NEAR(frames * b.frameTime, c.seconds, 1.5f * b.frameTime) << "to point " << c.to;
    if (c.withinCap) {
      EXPECT_LE(fastest, cap) << "to point " << c.to;
    }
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
