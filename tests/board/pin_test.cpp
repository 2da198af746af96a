// One skin part of a head or end.
#include <gtest/gtest.h>

#include "board/pin.h"
#include "platform/scene/game_object.h"
#include "platform/scene/renderer.h"
#include "platform/scene/scene.h"

namespace {

const glm::vec4 kRed(1, 0, 0, 1);

TEST(PinTest, APinWithoutRenderersIgnoresColours) {
  plat::Scene scene;
  auto& go = scene.CreateObject("1");
  auto* pin = go.AddComponent<Pin>();
  pin->ChangeColor(kRed);  // meshs is none: nothing to do, nothing to crash
  pin->meshs.emplace();
  auto* r = go.AddComponent<plat::MeshRenderer>();
  pin->meshs->push_back(r);
  pin->ChangeColor(kRed);
  EXPECT_EQ(r->GetMaterial().Color(), kRed);
  EXPECT_EQ(r->GetMaterial().GetColor("_EmissionColor"), kRed);
}

}  // namespace
