// A pair wound once round each other crosses nothing flat, yet the ropes touch, so the contact
// test keeps both; carried back the way they came they unwind and leave. The physics steps a
// fixed 1/60 s, so a slow machine (10 frames per second) plays the same. Boards that start wound
// keep their turn while the player only looks.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "board/runtime_rope.h"
#include "game/my_game_manager.h"
#include "platform/engine/resources.h"
#include "platform/rope/rope_actor.h"
#include "platform/rope/rope_world.h"
#include "rules/board_layout.h"
#include "tests/board/board_world.h"
#include "tools/levelgen/rest_shape.h"

namespace {

using boardtest::BoardSetup;
using boardtest::BoardWorld;
using boardtest::TestAssets;

struct Case {
  float fps;
  int type;  // 0 short ropes, 1 long
};

class WoundPairTest : public ::testing::TestWithParam<Case> {};

std::string OnBoard(const MyGameManager& gm) {
  std::string s;
  for (int id : gm.currRopes) s += std::to_string(id) + " ";
  return "on the board: " + s;
}

TEST_P(WoundPairTest, StaysWhenUncrossedFlatAndLeavesWhenUnwound) {
  const Case c = GetParam();
  // Rope 0's head is left of rope 1's; the ends start in the same order, on points 1 and 3.
  static const TestAssets shortAssets({{.level = 5, .type = 0, .points = {1, 3}}});
  static const TestAssets longAssets({{.level = 5, .type = 1, .points = {1, 3}}});
  BoardWorld w(c.type == 1 ? longAssets.Dir() : shortAssets.Dir());
  w.frameTime = 1.0f / c.fps;
  w.Start(5);
  MyGameManager& gm = MyGameManager::Instance();
  auto wait = [&](float seconds) { w.Frames(static_cast<int>(seconds * c.fps)); };
  auto move = [&](int from, int to) {
    w.Driver().TapPoint(from);
    w.Driver().TapPoint(to);
    wait(0.5f);
  };
  wait(2.5f);
  ASSERT_EQ(gm.currRopes.size(), 2u);
  move(1, 4);  // rope 0 over rope 1's end: they cross
  move(3, 5);  // rope 1 over rope 0's end the same way: uncrossed flat, wound once
  EXPECT_EQ(gm.currRopes.size(), 2u) << "a wound pair left; " << OnBoard(gm);
  wait(3.0f);  // idle: still wound, still on the board
  move(5, 3);  // back the way it came: crossing again
  move(4, 1);  // unwound
  wait(0.5f);
  EXPECT_TRUE(gm.currRopes.empty()) << "an unwound pair stayed; " << OnBoard(gm);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, WoundPairTest,
                         ::testing::Values(Case{60.0f, 0}, Case{10.0f, 0}, Case{60.0f, 1}, Case{10.0f, 1}),
                         [](const auto& param) {
                           return std::to_string(static_cast<int>(param.param.fps)) + "fps" +
                                  (param.param.type == 1 ? "Long" : "Short");
                         });

// A board that starts with its outer two ropes wound round each other, their heads far apart on
// the bar (the inner two are wound too). At a fast pace one end of the outer pair is carried at
// once right under its own head, while the ropes are still shortening to their playing length:
// the rope is stretched round its partner, and its pins come close enough together for its
// tethers to act again. They must not pull it through its partner: the pair stays wound, so no
// rope leaves. (At 10 frames per second the look ends a little later, with the ropes tauter.)
struct FarCarry {
  float fps;
  int to;  // rope 0's end goes there from point 4
};

class WoundFarCarryTest : public ::testing::TestWithParam<FarCarry> {};

TEST_P(WoundFarCarryTest, AFastCarryUnderItsHeadKeepsThePartner) {
  const FarCarry c = GetParam();
  static const TestAssets assets(
      {{.level = 5, .type = 0, .points = {4, 0, 3, 5}, .layers = {2, 1, 0, 3}, .partners = {3, 2, 1, 0}}});
  BoardWorld w(assets.Dir());
  w.frameTime = 1.0f / c.fps;
  w.Start(1);
  MyGameManager& gm = MyGameManager::Instance();
  gm.LoadLevel(5);
  w.Frames(2 + static_cast<int>(1.0f * c.fps));  // a fast player's look: the ropes are still shortening
  ASSERT_EQ(gm.currRopes.size(), 4u);
  w.Driver().TapPoint(4);
  w.Driver().TapPoint(c.to);
  EXPECT_EQ(gm.currRopes.size(), 4u) << "a wound rope let go; " << OnBoard(gm);
}

INSTANTIATE_TEST_SUITE_P(Carries, WoundFarCarryTest,
                         ::testing::Values(FarCarry{10.0f, 1}, FarCarry{10.0f, 2}, FarCarry{60.0f, 1}),
                         [](const auto& param) {
                           return std::to_string(static_cast<int>(param.param.fps)) + "fpsTo" + std::to_string(param.param.to);
                         });

}  // namespace

// The shipped boards that start wound: their rest shapes turn each wound pair once round each
// other, and that must hold while the player only looks, however long. After a long idle both
// ropes of every wound pair still touch, their centre lines still cross above the floor as the
// camera sees them (x-y; the turn slides down its slack, so on short ropes the second crossing lies
// where both run along the floor), and an end of the pair lifted and put back on its own point (a
// landing, so a contact test, with the pair still uncrossed flat) leaves both on the board.
struct WoundStart {
  int level;
  std::vector<std::pair<int, int>> pairs;
  std::vector<int> points;  // where each rope's end starts
};

std::vector<glm::vec3> Particles(BoardWorld& w, int rope) {
  plat::RopeWorld& rw = w.Rope(rope).solver->World();
  const int id = w.Rope(rope).rope->RopeId();
  std::vector<glm::vec3> out;
  for (int i = 0; i < rw.ActiveCount(id); ++i) out.push_back(rw.Position(rw.FirstParticle(id) + i));
  return out;
}

// Crossings of the two centre lines seen from the front (x-y), counted above the floor's lying
// part, where the ropes run side by side along the floor and would cross by noise.
int FrontCrossings(const std::vector<glm::vec3>& a, const std::vector<glm::vec3>& b, float aboveY) {
  auto cross = [](glm::vec2 o, glm::vec2 p, glm::vec2 q) { return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x); };
  int n = 0;
  for (std::size_t i = 0; i + 1 < a.size(); ++i) {
    if (a[i].y < aboveY || a[i + 1].y < aboveY) continue;
    const glm::vec2 p0(a[i]), p1(a[i + 1]);
    for (std::size_t j = 0; j + 1 < b.size(); ++j) {
      if (b[j].y < aboveY || b[j + 1].y < aboveY) continue;
      const glm::vec2 q0(b[j]), q1(b[j + 1]);
      if (cross(p0, p1, q0) * cross(p0, p1, q1) < 0 && cross(q0, q1, p0) * cross(q0, q1, p1) < 0) ++n;
    }
  }
  return n;
}

float SurfaceGap(BoardWorld& w, int a, int b) {
  const auto pa = Particles(w, a), pb = Particles(w, b);
  float best = 1e9f;
  for (const glm::vec3& p : pa)
    for (const glm::vec3& q : pb) best = std::min(best, glm::distance(p, q));
  plat::RopeWorld& rw = w.Rope(a).solver->World();
  return best - rw.Radius(w.Rope(a).rope->RopeId()) - rw.Radius(w.Rope(b).rope->RopeId());
}

TEST(WoundStartTest, ShippedWoundPairsStayWoundWhileIdle) {
  // The first short-rope and the first long-rope level that start wound, from the sheet.
  const auto rows = nlohmann::json::parse(*plat::ReadFile(std::string(SNARLIX_SOURCE_DIR) + "/assets/Config/LevelsConfig.json"));
  std::vector<WoundStart> starts;
  std::set<int> typesSeen;
  for (const auto& r : rows["rows"]) {
    const int type = r["type"].get<int>();
    if (typesSeen.contains(type)) continue;
    WoundStart s{r["level"].get<int>(), {}, {}};
    const auto numbers = r["levelConfig"].get<std::vector<int>>();
    for (int k = 0; k < int(numbers.size()); ++k) {
      levelgen::RestShapeKey key;
      ASSERT_TRUE(levelgen::DecodeRestShape(type, k, numbers[std::size_t(k)], key));
      s.points.push_back(key.point);
      if (key.partner > k) s.pairs.push_back({k, key.partner});
    }
    if (s.pairs.empty()) continue;
    typesSeen.insert(type);
    starts.push_back(s);
  }
  ASSERT_EQ(starts.size(), 2u) << "a short and a long level that start wound";
  BoardWorld w;
  w.Start(1);
  MyGameManager& gm = MyGameManager::Instance();
  for (const WoundStart& s : starts) {
    gm.LoadLevel(s.level);
    w.Frames(2);
    w.Frames(60 * 10);  // ten seconds of looking
    const std::size_t ropes = gm.currRopes.size();
    for (const auto& [a, b] : s.pairs) {
      const std::string name = "level " + std::to_string(s.level) + ", ropes " + std::to_string(a) + "-" + std::to_string(b);
      EXPECT_LT(SurfaceGap(w, a, b), 0.01f) << name << ": a wound pair no longer touches";
      EXPECT_GE(FrontCrossings(Particles(w, a), Particles(w, b), BoardLayout::kFloorY + 0.15f), 1) << name << ": the turn is gone";
      w.Driver().TapPoint(s.points[std::size_t(a)]);
      w.Driver().TapPoint(s.points[std::size_t(a)]);
      w.Frames(30);
      EXPECT_EQ(gm.currRopes.size(), ropes) << name << ": a wound rope left at a landing";
    }
  }
}
