// The pin on a rope end: which skin shows, and its colours.
#include <gtest/gtest.h>

#include <cstddef>

#include "board/handle_pin.h"
#include "board/pin.h"
#include "platform/scene/game_object.h"
#include "platform/scene/renderer.h"
#include "tests/board/board_world.h"

namespace {

using boardtest::BoardWorld;

const glm::vec4 kRed(1, 0, 0, 1);

TEST(HandlePinTest, ChangePinShowsTheBaseAndTheChosenSkin) {
  BoardWorld w;
  w.Start();
  auto* pin = w.scene.Find("End1")->GetComponent<HandlePin>();
  // The loop below goes up to skin 5, so six parts are needed.
  ASSERT_GE(pin->pins.size(), 6u);
  // The ids run on the same pin, so each change must also hide the skin before it. Skin 3 leaves
  // parts 0 and 3 showing, skin 0 the base alone.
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
  // Reads the first renderer only; the part must have its list set and filled.
  auto colour = [](Pin* p) { return (*p->meshs)[0]->GetMaterial().Color(); };
  // Read before any colour change, to compare with after skin 1 has turned red.
  glm::vec4 base = colour(pin->pins[0]);
  pin->ChangePin(1);
  pin->ChangeColor(kRed);
  EXPECT_EQ(pin->m1->GetMaterial().Color(), kRed);
  EXPECT_EQ(pin->m2->GetMaterial().Color(), kRed);
  EXPECT_EQ(colour(pin->pins[1]), kRed);
  EXPECT_EQ(colour(pin->pins[0]), base) << "the base keeps its colour while another skin is current";
  // The part named "1" glows in its colour; the others do not.
  EXPECT_EQ((*pin->pins[1]->meshs)[0]->GetMaterial().GetColor("_EmissionColor"), kRed);
  // The same red on another part shows that the glow depends on the part, not on the colour.
  pin->ChangePin(2);
  pin->ChangeColor(kRed);
  EXPECT_NE((*pin->pins[2]->meshs)[0]->GetMaterial().GetColor("_EmissionColor"), kRed);
}

}  // namespace
