// The bar: where its heads sit and which skin shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "game/gang.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "tests/board/board_world.h"

namespace {

using boardtest::BoardWorld;

// Heads stand 0.6 apart, centred on the start point: for 4 ropes the first is 1.5 gaps to the
// left, -1.5 * 0.6 = -0.9, and the last at 0.9. Height and depth are the bar's own, since its
// child start point is not moved. A single rope gets no positions.
TEST(GangTest, HeadPositionsAreCentredOnTheStartPoint) {
  plat::Scene scene;
  auto& bar = scene.CreateObject("Gang");
  auto& start = scene.CreateObject("StartPoint", &bar);
  bar.transform().SetPosition({0, 2, -2.23f});
  auto* g = bar.AddComponent<Gang>();
  g->startPoint = &start;
  EXPECT_FALSE(g->GetPoints(1).has_value());
  const std::vector<std::pair<int, std::vector<float>>> table = {
      {2, {-0.3f, 0.3f}}, {3, {-0.6f, 0.0f, 0.6f}}, {4, {-0.9f, -0.3f, 0.3f, 0.9f}}};
  for (const auto& [n, xs] : table) {
    auto pts = g->GetPoints(n);
    ASSERT_TRUE(pts.has_value());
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
  auto shown = [&] { return std::count_if(g->gangs.begin(), g->gangs.end(), [](auto* o) { return o->ActiveSelf(); }); };
  g->SetGang(4);
  EXPECT_EQ(shown(), 1);
  EXPECT_TRUE(g->gangs[4]->ActiveSelf());
  // Seven skins have indexes 0 to 6, so 7 is one past the end. Skin 4 is showing at this point, so
  // the call must also hide the old skin.
  g->SetGang(7);
  EXPECT_EQ(shown(), 0);
}

}  // namespace
