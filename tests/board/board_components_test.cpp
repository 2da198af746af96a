// The board's small components and the scene data they are loaded from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "board/handle_pin.h"
#include "board/handle_point.h"
#include "board/pin.h"
#include "board/rope_handle_control.h"
#include "board/runtime_rope.h"
#include "game/camera_manager.h"
#include "game/gang.h"
#include "game/my_game_manager.h"
#include "platform/scene/camera.h"
#include "platform/scene/collider.h"
#include "platform/scene/game_object.h"
#include "platform/scene/renderer.h"
#include "player/my_game_info.h"
#include "rules/board_layout.h"
#include "platform/scene/rigidbody.h"
#include "platform/engine/fatal.h"
#include "platform/engine/log.h"
#include "platform/scene/scene_loader.h"
#include "tests/board/board_world.h"

namespace {

using boardtest::BoardWorld;

const glm::vec4 kRed(1, 0, 0, 1);

// Part 0 is the base and stays on under every skin, so id 0 shows the base alone. Going on from 3
// to 5 with the same pin also proves that the skin chosen before is switched off again.
TEST(HandlePinTest, ChangePinShowsTheBaseAndTheChosenSkin) {
  BoardWorld w;
  w.Start();
  auto* pin = w.scene.Find("End1")->GetComponent<HandlePin>();
  // The highest id tried is 5, so at least six parts must exist before the loop means anything.
  ASSERT_GE(pin->pins.size(), 6u);
  for (int id : {0, 3, 5}) {
    pin->ChangePin(id);
    for (std::size_t i = 0; i < pin->pins.size(); ++i)
      EXPECT_EQ(pin->pins[i]->gameObject().ActiveSelf(), i == 0 || static_cast<int>(i) == id) << "skin " << id << " part " << i;
  }
}

TEST(HandlePinTest, ChangeColorColoursBothPartsAndOnlyTheCurrentSkin) {
  BoardWorld w;
  w.Start();
  auto* pin = w.scene.Find("End2")->GetComponent<HandlePin>();
  // Reads the first renderer only, so the part must have its meshs filled in.
  auto colour = [](Pin* p) { return (*p->meshs)[0]->GetMaterial().Color(); };
  // A copy taken before any colouring, because the check below needs the base's old colour.
  glm::vec4 base = colour(pin->pins[0]);
  pin->ChangePin(1);
  pin->ChangeColor(kRed);
  EXPECT_EQ(pin->m1->GetMaterial().Color(), kRed);
  EXPECT_EQ(pin->m2->GetMaterial().Color(), kRed);
  EXPECT_EQ(colour(pin->pins[1]), kRed);
  EXPECT_EQ(colour(pin->pins[0]), base) << "the base keeps its colour while another skin is current";
  // The part named "1" glows in its colour; the others do not.
  EXPECT_EQ((*pin->pins[1]->meshs)[0]->GetMaterial().GetColor("_EmissionColor"), kRed);
  // Skin 2 is coloured the same way as skin 1, yet its emission must not turn red: the glow
  // depends on the part, not on the call.
  pin->ChangePin(2);
  pin->ChangeColor(kRed);
  EXPECT_NE((*pin->pins[2]->meshs)[0]->GetMaterial().GetColor("_EmissionColor"), kRed);
}

TEST(PinTest, APinWithoutRenderersIgnoresColours) {
  plat::Scene scene;
  // The object's name matters: a part named "1" also gets the emission colour, which the last
  // check relies on.
  auto& go = scene.CreateObject("1");
  auto* pin = go.AddComponent<Pin>();
  pin->ChangeColor(kRed);  // meshs is none: nothing to do, nothing to crash
  // meshs is an optional list. It has to be created before a renderer can be added, since reaching
  // through an empty optional is undefined.
  pin->meshs.emplace();
  auto* r = go.AddComponent<plat::MeshRenderer>();
  pin->meshs->push_back(r);
  pin->ChangeColor(kRed);
  EXPECT_EQ(r->GetMaterial().Color(), kRed);
  EXPECT_EQ(r->GetMaterial().GetColor("_EmissionColor"), kRed);
}

// Covers two grades of bad data. A reference to an object without the wanted component is logged
// and loading goes on, so both bad fields are reported in one load; a rope id out of range throws
// DataError.
TEST(BoardSceneTest, BadBoardFieldsAreNamed) {
  BoardWorld w;  // registers the board's component types
  plat::ScopedLogCapture log;
  // "End/Skin" does lead to an existing child, so the complaint is about the missing Pin and not
  // about the path.
  plat::LoadSceneText(w.scene, R"({"objects": [
      {"name": "End", "components": [{"type": "HandlePin", "pins": ["End/Skin"], "m1": "End", "m2": "End"}],
       "children": [{"name": "Skin"}]}]})", "inline");
  EXPECT_TRUE(log.Contains("field \"pins\": \"End/Skin\" has no Pin")) << log.Text();
  EXPECT_TRUE(log.Contains("field \"m1\": \"End\" has no MeshRenderer")) << log.Text();
  try {
    // 4 is the first id past the valid range. The last argument, "inline2", is the source name
    // that the error message must begin with.
    plat::LoadSceneText(w.scene, R"({"objects": [{"name": "R", "components": [
        {"type": "RuntimeRope", "ropeId": 4, "solver": "R", "handle": "R"}]}]})", "inline2");
    ADD_FAILURE() << "a rope id outside 0 to 3 was accepted";
  } catch (const plat::DataError& e) {
    EXPECT_NE(std::string(e.what()).find("inline2: object \"R\", component RuntimeRope, field \"ropeId\""), std::string::npos)
        << e.what();
  }
}

// Follows one point through the combinations of flags: parent off with the end on, then the end
// itself off, then the end on again under the parent that is still off.
TEST(HandlePointTest, CheckHandle2LooksAtTheEndsOwnFlagOnly) {
  plat::Scene scene;
  auto& parent = scene.CreateObject("Parent");
  auto& end = scene.CreateObject("End", &parent);
  auto* p = scene.CreateObject("Point").AddComponent<HandlePoint>();
  p->handle = &end;
  parent.SetActive(false);
  p->CheckHandle2();
  EXPECT_EQ(p->handle, &end) << "an inactive parent does not make the end inactive itself";
  end.SetActive(false);
  p->CheckHandle2();
  EXPECT_EQ(p->handle, nullptr);
  // The check before has cleared the record, so it is put back by hand.
  p->handle = &end;
  end.SetActive(true);
  // The flags are the same as in the first check, where CheckHandle2 kept the end. CheckHandle
  // drops it, so the two calls are not interchangeable.
  p->CheckHandle();
  EXPECT_EQ(p->handle, nullptr);
}

// Heads stand 0.6 apart and symmetric about the start point, so head k of n is at (k - (n - 1) /
// 2) * 0.6. With four ropes the first is at -1.5 * 0.6 = -0.9; with three the middle one is at 0.
TEST(GangTest, HeadPositionsAreCentredOnTheStartPoint) {
  plat::Scene scene;
  auto& bar = scene.CreateObject("Gang");
  auto& start = scene.CreateObject("StartPoint", &bar);
  bar.transform().SetPosition({0, 2, -2.23f});
  auto* g = bar.AddComponent<Gang>();
  // Without the scene loader nobody fills in this reference, so the test does. The start point has
  // no offset of its own and therefore takes its place from the bar.
  g->startPoint = &start;
  // One rope has no layout, so callers must test the result before using it.
  EXPECT_FALSE(g->GetPoints(1).has_value());
  const std::vector<std::pair<int, std::vector<float>>> table = {
      {2, {-0.3f, 0.3f}}, {3, {-0.6f, 0.0f, 0.6f}}, {4, {-0.9f, -0.3f, 0.3f, 0.9f}}};
  for (const auto& [n, xs] : table) {
    auto pts = g->GetPoints(n);
    ASSERT_TRUE(pts.has_value());
    // Stops here on a wrong count, because the loop below indexes the result by the table's size.
    ASSERT_EQ(pts->size(), xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) {
      EXPECT_NEAR((*pts)[i].x, xs[i], 1e-5f) << n << " ropes, head " << i;
      EXPECT_FLOAT_EQ((*pts)[i].y, 2.0f);
      EXPECT_FLOAT_EQ((*pts)[i].z, -2.23f);
    }
  }
}

TEST(GangTest, SetGangShowsExactlyOneSkinOrNoneForABadId) {
  BoardWorld w;
  w.Start();
  auto* g = w.scene.Find("Gang")->GetComponent<Gang>();
  ASSERT_EQ(g->gangs.size(), 7u);
  // Counts afresh at each call, from the objects' own active flags.
  auto shown = [&] { return std::count_if(g->gangs.begin(), g->gangs.end(), [](auto* o) { return o->ActiveSelf(); }); };
  g->SetGang(4);
  EXPECT_EQ(shown(), 1);
  EXPECT_TRUE(g->gangs[4]->ActiveSelf());
  // Seven skins have ids 0 to 6, so 7 is the first bad one. It must hide skin 4 as well and not
  // leave the previous choice showing.
  g->SetGang(7);
  EXPECT_EQ(shown(), 0);
}

// Walks through the views in one run, because the blocked state has to survive from one close-up
// to the next and end only with the play view.
TEST(CameraManagerTest, CloseUpsBlockInputAndThePlayViewRestoresIt) {
  BoardWorld w;
  w.Start();
  auto* cm = w.scene.Find("Main Camera")->GetComponent<CameraManager>();
  auto& cam = plat::Camera::Main()->transform();
  // Copied before any view is set; this is the position SetGameView has to bring back.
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
  // Only ropes in play count. Ends 0.4 to one side of the aim and 1.2 to the other give 0.4, and
  // the camera must then stand 0.4 from the aim in x. The start value is merely larger than any
  // real distance.
  for (int id : MyGameManager::Instance().currRopes)
    nearest = std::min(nearest, std::abs(w.Control().ends[static_cast<std::size_t>(id)]->transform().Position().x - cm->pinPos.x));
  EXPECT_FLOAT_EQ(std::abs(cam.Position().x - cm->pinPos.x), nearest);
  EXPECT_TRUE(w.Control().isMoving) << "switching close-ups keeps input blocked";
  cm->SetBarView();
  EXPECT_TRUE(w.Control().isMoving);
  cm->SetGameView();
  EXPECT_EQ(cam.Position(), play);
  EXPECT_FALSE(w.Control().isMoving);
  // Set by hand, with no close-up open, to show that the play view does not put back an earlier
  // state but simply opens input.
  w.Control().isMoving = true;
  cm->SetGameView();
  EXPECT_FALSE(w.Control().isMoving) << "the play view opens input even if it was blocked before";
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
  // Takes a world position and a margin in pixels. The depth test comes first because a point
  // behind the camera can still project to coordinates inside the screen.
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
    // The radius is what a finger has to hit, and it also sets the edges tested below, so a bigger
    // collider needs more room at the sides.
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
  // The lifted ends are tried above the two outermost points, x -2 and 2, where they come closest
  // to the sides of the screen.
  EXPECT_TRUE(inView({-2.0f, 0.6f, -3.6f}, 10));
  EXPECT_TRUE(inView({2.0f, 0.6f, -3.6f}, 10));
  // All four ropes are checked, whichever of them the started level uses, since levels share the
  // same objects.
  for (int k = 0; k < 4; ++k) {
    plat::GameObject* end = hc.ends[static_cast<std::size_t>(k)];
    EXPECT_NE(end->GetComponent<plat::Rigidbody>(), nullptr);
    EXPECT_EQ(end->GetComponent<plat::Collider>(), nullptr) << "an end must not hide its point from the ray";
    EXPECT_NE(hc.heads[static_cast<std::size_t>(k)]->GetComponent<Pin>(), nullptr);
    EXPECT_EQ(w.Rope(k).ropeId, k);
    // Ids count from 0 and names from 1: rope 0 is "Rope1".
    EXPECT_EQ(w.Rope(k).ropeName, "Rope" + std::to_string(k + 1));
  }
}

}  // namespace

// The colour-safe setting: off, the ropes wear the table's colours and no mark; on, the palette
// that stays apart under colour deficiencies and a mark per rope id, on rope, head and end alike.
TEST(ColourSafeTest, TheSettingSwitchesPaletteAndMarksOfEveryRope) {
  BoardWorld w;
  w.Start(16);  // four ropes
  MyGameInfo& info = MyGameInfo::Instance();
  MyGameManager& gm = MyGameManager::Instance();
  // The written return type keeps this a reference to the rope's material; a lambda without it
  // would return by value.
  auto material = [&](int id) -> plat::Material& { return w.Rope(id).gameObject().GetComponent<plat::MeshRenderer>()->GetMaterial(); };
  struct Case {
    int setting;
    bool safe;
  };
  // Off comes twice on purpose. The second time proves that switching back restores the table's
  // colours and clears the marks left by the case before.
  for (const Case c : {Case{0, false}, Case{1, true}, Case{0, false}}) {
    info.SetIsColourSafe(c.setting);
    // Applies the setting to the ropes already on the board, so no reload is needed between the
    // cases.
    gm.ChangeColor();
    for (int id = 0; id < 4; ++id) {
      const glm::vec4 want = c.safe ? info.colourSafeRopeColors[static_cast<std::size_t>(id)] : info.ropeColors[static_cast<std::size_t>(id)];
      EXPECT_EQ(material(id).Color(), want) << "rope " << id << " safe " << c.safe;
      // Marks start at 1 because 0 stands for no mark: rope 3 carries 4. The fallback of -1 equals
      // neither result, so a material on which the value was never set fails the check.
      EXPECT_EQ(material(id).GetFloat("_SafeMark", -1), c.safe ? id + 1.0f : 0.0f) << "rope " << id;
      auto* head = w.Control().heads[static_cast<std::size_t>(id)]->GetComponent<plat::MeshRenderer>();
      // A head without a renderer of its own is skipped, since there is no colour to compare.
      if (head) {
        EXPECT_EQ(head->GetMaterial().Color(), want) << "head " << id;
      }
    }
  }
  EXPECT_EQ(info.IsColourSafe(), 0);
  info.SetIsColourSafe(7);  // anything but 1 is off
  EXPECT_EQ(info.IsColourSafe(), 0);
}
