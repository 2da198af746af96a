// The board's scene data: its fields checked by the board's component factories, and the board as
// the player sees it.
#include <gtest/gtest.h>

#include <string>

#include "board/handle_pin.h"
#include "board/handle_point.h"
#include "board/pin.h"
#include "board/rope_handle_control.h"
#include "board/runtime_rope.h"
#include "platform/engine/fatal.h"
#include "platform/engine/log.h"
#include "platform/scene/camera.h"
#include "platform/scene/collider.h"
#include "platform/scene/game_object.h"
#include "platform/scene/renderer.h"
#include "platform/scene/rigidbody.h"
#include "platform/scene/scene_loader.h"
#include "rules/board_layout.h"
#include "tests/board/board_world.h"

namespace {

using boardtest::BoardWorld;

TEST(BoardSceneTest, BadBoardFieldsAreNamed) {
  BoardWorld w;  // registers the board's component types
  plat::ScopedLogCapture log;
  plat::LoadSceneText(w.scene, R"({"objects": [
      {"name": "End", "components": [{"type": "HandlePin", "pins": ["End/Skin"], "m1": "End", "m2": "End"}],
       "children": [{"name": "Skin"}]}]})", "inline");
  EXPECT_TRUE(log.Contains("field \"pins\": \"End/Skin\" has no Pin")) << log.Text();
  EXPECT_TRUE(log.Contains("field \"m1\": \"End\" has no MeshRenderer")) << log.Text();
  try {
    plat::LoadSceneText(w.scene, R"({"objects": [{"name": "R", "components": [
        {"type": "RuntimeRope", "ropeId": 4, "solver": "R", "handle": "R"}]}]})", "inline2");
    ADD_FAILURE() << "a rope id outside 0 to 3 was accepted";
  } catch (const plat::DataError& e) {
    EXPECT_NE(std::string(e.what()).find("inline2: object \"R\", component RuntimeRope, field \"ropeId\""), std::string::npos)
        << e.what();
  }
}

// The scene as the player sees it on the 750 x 1334 design: the whole board in view, the points
// big enough to hit and the bar's heads far enough apart.
TEST(BoardSceneTest, TheWholeBoardIsInViewAndThePointsAreEasyToHit) {
  BoardWorld w;
  w.Start();
  plat::Camera* cam = plat::Camera::Main();
  ASSERT_NE(cam, nullptr);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 40.0f);
  auto& hc = w.Control();
  ASSERT_EQ(hc.points.size(), 6u);
  const float xs[] = {-2.0f, -1.2f, -0.4f, 0.4f, 1.2f, 2.0f};
  auto inView = [&](glm::vec3 world, float marginPx) {
    glm::vec3 s = cam->WorldToScreenPoint(world);
    return s.z > 0 && s.x >= marginPx && s.x <= 750 - marginPx && s.y >= marginPx && s.y <= 1334 - marginPx;
  };
  for (std::size_t i = 0; i < 6; ++i) {
    plat::GameObject* p = hc.points[i];
    EXPECT_EQ(p->transform().Position(), glm::vec3(xs[i], BoardLayout::kFloorY, BoardLayout::kPointZ));
    EXPECT_TRUE(p->CompareTag("Handle"));
    auto* col = p->GetComponent<plat::SphereCollider>();
    ASSERT_NE(col, nullptr);
    EXPECT_GE(col->radius, 0.3f);
    EXPECT_NE(p->GetComponent<HandlePoint>(), nullptr);
    EXPECT_NE(p->GetComponent<plat::MeshRenderer>(), nullptr) << "a visible marker";
    // The edge of the collider, on either side, stays on screen.
    EXPECT_TRUE(inView(p->transform().Position() - glm::vec3(col->radius, 0, 0), 10)) << "point " << i;
    EXPECT_TRUE(inView(p->transform().Position() + glm::vec3(col->radius, 0, 0), 10)) << "point " << i;
  }
  // Neighbouring points are far apart on screen (a fingertip is about 60 px on this design).
  float gap = cam->WorldToScreenPoint(hc.points[1]->transform().Position()).x -
              cam->WorldToScreenPoint(hc.points[0]->transform().Position()).x;
  EXPECT_GT(gap, 80.0f);
  // The highest bar with its outermost heads, and the lifted ends.
  for (float x : {-0.9f, 0.9f}) EXPECT_TRUE(inView({x, 4.07f + 0.3f, -2.23f}, 40));
  EXPECT_TRUE(inView({-2.0f, 0.6f, -3.6f}, 10));
  EXPECT_TRUE(inView({2.0f, 0.6f, -3.6f}, 10));
  for (int k = 0; k < 4; ++k) {
    plat::GameObject* end = hc.ends[static_cast<std::size_t>(k)];
    EXPECT_NE(end->GetComponent<plat::Rigidbody>(), nullptr);
    EXPECT_EQ(end->GetComponent<plat::Collider>(), nullptr) << "an end must not hide its point from the ray";
    EXPECT_NE(hc.heads[static_cast<std::size_t>(k)]->GetComponent<Pin>(), nullptr);
    EXPECT_EQ(w.Rope(k).ropeId, k);
    EXPECT_EQ(w.Rope(k).ropeName, "Rope" + std::to_string(k + 1));
  }
}

}  // namespace
