// One rope of the board: its one-shot contact test, its leaving, its set-up and its colours.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "board/rope_handle_control.h"
#include "board/runtime_rope.h"
#include "platform/pool/effect_pool.h"
#include "platform/rope/rope.h"
#include "platform/scene/game_object.h"
#include "platform/scene/renderer.h"
#include "player/my_game_info.h"
#include "tests/board/small_board.h"
#include "tests/board/test_tables.h"

namespace {

using boardtest::BoardWorld;
using boardtest::SmallBoard;
using boardtest::TablesBoard;

// Contacts are handed straight to the solver's event with no frame in between, so the simulation
// adds none of its own. A counted contact keeps the rope on the board; without one, rope 0 is
// reported as removed.
TEST(RopeTest, TheContactTestRunsOnceAndCountsOnlyCloseContactsOfItsOwnParticles) {
  SmallBoard b({.points = {3, 2}});
  RuntimeRope& r = b.Rope(0);
  plat::RopeSolver& solver = *r.solver;
  // Contacts name particles by their index in the solver, so each rope's own particle 5 is
  // translated first.
  const int mine = r.rope->SolverIndex(5);
  const int other = b.Rope(1).rope->SolverIndex(5);
  struct Case {
    const char* what;
    plat::Contact contact;
    bool stays;
  };
  // Each failing case breaks one condition. The distance must be below 0.01, so 0.005 counts and
  // 0.01 does not; -0.01 would be close enough, but there the rope's particle comes second.
  const Case cases[] = {
      {"close contact of its own particle", {mine, other, 0.005f, {}}, true},
      {"exactly 0.01 does not count", {mine, other, 0.01f, {}}, false},
      {"its particle as the second one does not count", {other, mine, -0.01f, {}}, false},
  };
  for (const Case& c : cases) {
    b.removed.clear();
    // A case that removes the rope leaves this flag set, and the rope would then refuse to be
    // armed for the next case.
    r.isRemove = false;
    r.AddParticleCollision();
    ASSERT_TRUE(r.IsArmed());
    solver.OnParticleCollision.Invoke({c.contact});
    EXPECT_FALSE(r.IsArmed()) << c.what << ": the test runs once per arming";
    EXPECT_EQ(b.removed, c.stays ? std::vector<int>{} : std::vector<int>{0}) << c.what;
  }
  // The last case removed the rope and nothing has reset it since, so this call must have no
  // effect.
  r.AddParticleCollision();
  EXPECT_FALSE(r.IsArmed()) << "a rope being reeled in is not armed again";
}

TEST(RopeTest, ASetUpDuringTheReelInEndsItAndTheRopeIsBackAtItsLength) {
  TablesBoard b;
  b.TapTheWinningMove();
  ASSERT_EQ(b.Count("win"), 1);
  // Makes sure the load below really interrupts a reel-in that is still running.
  ASSERT_TRUE(b.Rope(0).isShou);
  b.gm.LoadLevel(1);  // what a restart loads (the window part needs the UI)
  // 150 frames of 1/60 s are 2.5 s, which leaves half a second to spare.
  b.Frames(150);  // the 2 s lengthening
  for (int k = 0; k < 2; ++k) {
    RuntimeRope& r = b.Rope(k);
    EXPECT_FALSE(r.isShou);
    EXPECT_FALSE(r.isRemove);
    EXPECT_NEAR(r.cursor->RestLength(), 4.0f, 0.05f) << "rope " << k;
    EXPECT_TRUE(b.Control().ends[static_cast<std::size_t>(k)]->ActiveSelf());
    EXPECT_TRUE(b.Control().heads[static_cast<std::size_t>(k)]->ActiveSelf());
  }
  EXPECT_FALSE(b.Control().isMoving);
  // Drops the first win, so the count below can only come from the second play.
  b.ClearEvents();
  b.TapTheWinningMove();
  EXPECT_EQ(b.Count("win"), 1) << "the restarted board plays to its win";
}

TEST(RopeTest, AFinishedReelInHidesRopeAndHead) {
  TablesBoard b;
  b.TapTheWinningMove(60);
  for (int k = 0; k < 2; ++k) {
    // The reel-in must be over, not merely started: the flag is down again and the rope has given
    // up its blueprint.
    EXPECT_FALSE(b.Rope(k).isShou);
    EXPECT_FALSE(b.Rope(k).rope->HasBlueprint());
    EXPECT_FALSE(b.Control().heads[static_cast<std::size_t>(k)]->ActiveSelf());
    EXPECT_FALSE(b.Control().ends[static_cast<std::size_t>(k)]->ActiveSelf());
  }
  // One effect for each of the two ropes.
  EXPECT_EQ(plat::EffectPool::Find("Effects")->CreatedCount("effect_shoujianshe"), 2u);
}

// The colour-safe setting: off, the ropes wear the table's colours and no mark; on, the palette
// that stays apart under colour deficiencies and a mark per rope id, on rope, head and end alike.
TEST(ColourSafeTest, TheSettingSwitchesPaletteAndMarksOfEveryRope) {
  BoardWorld w;
  w.Start(16);  // four ropes
  MyGameInfo& info = MyGameInfo::Instance();
  MyGameManager& gm = MyGameManager::Instance();
  // Looks the material up anew at each call, so a check after a colour change does not read a
  // stale one.
  auto material = [&](int id) -> plat::Material& { return w.Rope(id).gameObject().GetComponent<plat::MeshRenderer>()->GetMaterial(); };
  struct Case {
    int setting;
    bool safe;
  };
  // Off comes twice: the last round shows that switching back restores the table's colours and
  // takes the marks away.
  for (const Case c : {Case{0, false}, Case{1, true}, Case{0, false}}) {
    info.SetIsColourSafe(c.setting);
    // The setting is only stored by the line above; this call puts it on the ropes.
    gm.ChangeColor();
    for (int id = 0; id < 4; ++id) {
      const glm::vec4 want = c.safe ? info.colourSafeRopeColors[static_cast<std::size_t>(id)] : info.ropeColors[static_cast<std::size_t>(id)];
      EXPECT_EQ(material(id).Color(), want) << "rope " << id << " safe " << c.safe;
      // Marks are the id plus one, 1 to 4, because 0 means no mark. The fallback of -1 matches
      // neither, so a material without the value fails.
      EXPECT_EQ(material(id).GetFloat("_SafeMark", -1), c.safe ? id + 1.0f : 0.0f) << "rope " << id;
      auto* head = w.Control().heads[static_cast<std::size_t>(id)]->GetComponent<plat::MeshRenderer>();
      // A head without a renderer on its own object is passed over.
      if (head) {
        EXPECT_EQ(head->GetMaterial().Color(), want) << "head " << id;
      }
    }
  }
  EXPECT_EQ(info.IsColourSafe(), 0);
  info.SetIsColourSafe(7);  // anything but 1 is off
  EXPECT_EQ(info.IsColourSafe(), 0);
}

}  // namespace
