// The camera's close-ups and the play view, and the input they hold back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "board/rope_handle_control.h"
#include "game/camera_manager.h"
#include "game/my_game_manager.h"
#include "platform/scene/camera.h"
#include "platform/scene/game_object.h"
#include "tests/board/board_world.h"

namespace {

using boardtest::BoardWorld;

TEST(CameraManagerTest, CloseUpsBlockInputAndThePlayViewRestoresIt) {
  BoardWorld w;
  w.Start();
  auto* cm = w.scene.Find("Main Camera")->GetComponent<CameraManager>();
  auto& cam = plat::Camera::Main()->transform();
  const glm::vec3 play = cam.Position();
  EXPECT_EQ(cm->gamePos, play);
  cm->SetSkinView();
  EXPECT_EQ(cam.Position(), cm->skinPos) << "a short-rope board: the close-up as authored";
  EXPECT_TRUE(w.Control().isMoving);
  cm->SetPinView();
  // The pin view turns sideways to the rope end nearest its aim, so a pin is in the picture.
  EXPECT_EQ(cam.Position().y, cm->pinPos.y);
  EXPECT_EQ(cam.Position().z, cm->pinPos.z);
  float nearest = 1e9f;
  for (int id : MyGameManager::Instance().currRopes)
    nearest = std::min(nearest, std::abs(w.Control().ends[static_cast<std::size_t>(id)]->transform().Position().x - cm->pinPos.x));
  EXPECT_FLOAT_EQ(std::abs(cam.Position().x - cm->pinPos.x), nearest);
  EXPECT_TRUE(w.Control().isMoving) << "switching close-ups keeps input blocked";
  cm->SetBarView();
  EXPECT_TRUE(w.Control().isMoving);
  cm->SetGameView();
  EXPECT_EQ(cam.Position(), play);
  EXPECT_FALSE(w.Control().isMoving);
  w.Control().isMoving = true;
  cm->SetGameView();
  EXPECT_FALSE(w.Control().isMoving) << "the play view opens input even if it was blocked before";
}

}  // namespace

namespace {

// The bar close-up fits the bar to the screen's width: a screen that changes shape while it shows
// gets the close-up it would get if opened on that screen; the other views stay where they are.
TEST(CameraManagerTest, TheBarViewIsMeasuredAgainWhenTheScreenChangesShape) {
  BoardWorld w;
  w.Start();
  auto* cm = w.scene.Find("Main Camera")->GetComponent<CameraManager>();
  auto& cam = plat::Camera::Main()->transform();
  cm->SetBarView();
  const glm::vec3 before = cam.Position();
  w.engine.SetScreenSize(750, 2000);
  const glm::vec3 resized = cam.Position();
  EXPECT_NE(resized, before) << "a taller screen shows the bar from further back";
  cm->SetBarView();
  EXPECT_EQ(cam.Position(), resized);
  cm->SetGameView();
  w.engine.SetScreenSize(750, 1334);
  EXPECT_EQ(cam.Position(), cm->gamePos) << "the play view is not the bar view";
}

}  // namespace
