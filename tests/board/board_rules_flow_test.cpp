// The board played through the real input path and the real rope physics: lifts, moves and
// landings, the crossing rule and removals, the win, challenges and their step limit, pacing.
#include <gtest/gtest.h>

#include <algorithm>

#include "board/handle_point.h"
#include "board/rope_handle_control.h"
#include "board/runtime_rope.h"
#include "game/gang.h"
#include "rules/board_layout.h"
#include "rules/level_rows.h"
#include "game/my_game_manager.h"
#include "platform/engine/random.h"
#include "platform/input/input.h"
#include "platform/pool/effect_pool.h"
#include "platform/rope/rope.h"
#include "platform/scene/game_object.h"
#include "player/my_game_info.h"
#include "tests/board/board_world.h"

namespace {

using boardtest::BoardSpec;
using boardtest::BoardWorld;
using boardtest::TestAssets;

// Two short ropes whose ends start crossed (rope 0 on point 3, rope 1 on point 2); moving rope 1
// to point 5 clears the board in one step, to point 1 keeps the ropes crossed.
const BoardSpec kCrossed{.level = 1, .type = 0, .points = {3, 2}};

// Built once on first use and shared by all boards of these tests. The first list holds the
// levels, one for each type 0 to 2, the third with three ropes; the second holds the challenges,
// where type 1 limits steps and type 0 limits time.
const TestAssets& Assets() {
  static TestAssets assets(
      {kCrossed, {.level = 2, .type = 1, .points = {3, 2}}, {.level = 3, .type = 2, .points = {0, 4, 3}}},
      {{.level = 1, .points = {3, 2}, .challengeType = 1, .steps = 1},
       {.level = 2, .points = {3, 2}, .challengeType = 0, .time = 20.0f},
       {.level = 3, .points = {3, 2}, .challengeType = 1, .steps = 3}});
  return assets;
}

// The base is built first, then gm is bound, and only then does Start load the level, so each test
// begins on a fresh board that is ready to play.
struct Board : BoardWorld {
  explicit Board(int level = 1) : BoardWorld(Assets().Dir()) { Start(level); }
  MyGameManager& gm = MyGameManager::Instance();
  // Returns the earliest event of that name, or null. The pointer leads into the event list, so
  // use it before the list is cleared or grows.
  const nlohmann::json* First(const std::string& name) const {
    for (const auto& e : events)
      if (e["event"] == name) return &e;
    return nullptr;
  }
  // Gives -1 for an event that never came. Two missing events would therefore compare as equal, so
  // check the counts before comparing frames.
  long FrameOf(const std::string& name) const {
    const auto* e = First(name);
    return e ? (*e)["frame"].get<long>() : -1;
  }
};

// Down and up arrive with no frame between them, so the controller meets both at once. The end
// must still be lifted, and input must be free for the second tap once the lift is over.
TEST(HandleControlTest, APressReleasedInTheSameFrameNeverBlocksTheController) {
  Board b;
  glm::vec2 p = b.Driver().PointScreen(2);
  b.input.PointerDown(p);
  b.input.PointerUp(p);
  b.Frames(30);
  // Point 2 holds the end of rope 1, as the level's points are {3, 2}.
  EXPECT_EQ(b.Count("lift"), 1);
  EXPECT_FALSE(b.Control().isMoving);
  EXPECT_NE(b.Control().LiftedEnd(), nullptr) << "the end stays lifted, waiting for its destination";
  b.Driver().TapPoint(5);
  b.Frames(5);
  EXPECT_EQ(b.Count("win"), 1);
}

// Putting an end back still counts as a landing, and the point must record the end again, but no
// move is raised, so nothing that counts moves sees it.
TEST(HandleControlTest, TappingTheOriginLandsThereWithoutAMove) {
  Board b;
  b.Driver().TapPoint(2);
  b.Driver().TapPoint(2);
  EXPECT_EQ(b.Count("landing"), 1);
  EXPECT_EQ(b.Count("move"), 0);
  EXPECT_EQ((*b.First("landing"))["point"], 2);
  EXPECT_EQ(b.Control().points[2]->GetComponent<HandlePoint>()->handle, b.Control().ends[1]);
}

TEST(HandleControlTest, ADragMovesAtTheReleaseAndLandsLater) {
  Board b;
  b.Driver().DragPoint(2, 5);
  ASSERT_EQ(b.Count("move"), 1);
  // Stops here if there was no landing, because First would return null and the next line reads
  // through it.
  ASSERT_EQ(b.Count("landing"), 1);
  EXPECT_EQ((*b.First("landing"))["point"], 5);
  // The 0.2 s landing follows the release.
  EXPECT_GE(b.FrameOf("landing") - b.FrameOf("move"), 11);
}

TEST(HandleControlTest, ATapMoveTravelsThenLandsAndMovesTogether) {
  Board b;
  b.Driver().TapPoint(2);
  // Travel runs at 5 units a second, so 0.8 / 5 = 0.16 s. The driver's tap returns only after the
  // landing, which is why no frames are run here.
  b.Driver().TapPoint(1);  // 0.8 units of x: 0.16 s of travel
  ASSERT_EQ(b.Count("landing"), 1);
  ASSERT_EQ(b.Count("move"), 1);
  // Both events fall in the same frame, so only their place in the list can show which came first.
  auto names = b.Names();
  auto landing = std::find(names.begin(), names.end(), "landing");
  EXPECT_EQ(*(landing + 1), "move") << "a tap-move raises OnDown, then OnMove";
  EXPECT_EQ(b.FrameOf("landing"), b.FrameOf("move"));
  // Head 0 hangs to the left of head 1, so the ropes cross while rope 0 sits on the higher point:
  // 3 against 1 still crosses, 3 against 5 does not.
  EXPECT_EQ(b.Count("armed"), 0) << "the ropes still cross";
}

TEST(HandleControlTest, TheDraggedEndFollowsThePointerInXOnly) {
  Board b;
  auto& in = b.input;
  glm::vec2 from = b.Driver().PointScreen(2), to = b.Driver().PointScreen(4);
  in.PointerDown(from);
  b.Frames(15);  // the lift is done and the pointer is still held
  plat::GameObject* end = b.Control().ends[1];
  // Taken after the lift is over; otherwise the rest of the lift would look like a change of
  // height made by the drag.
  glm::vec3 lifted = end->transform().Position();
  EXPECT_NEAR(lifted.y, BoardLayout::kFloorY + 0.6f, 1e-4f);  // the floor point plus the lift
  EXPECT_NEAR(lifted.z, -3.6f, 1e-4f);
  in.PointerMove(to);
  b.Frames(30);
  glm::vec3 dragged = end->transform().Position();
  // The points are 1.6 apart in x. Half a unit is enough to show that the end follows, without
  // fixing how closely it does.
  EXPECT_GT(dragged.x, lifted.x + 0.5f);
  EXPECT_FLOAT_EQ(dragged.y, lifted.y);
  EXPECT_FLOAT_EQ(dragged.z, lifted.z);
}

TEST(HandleControlTest, ALoadDuringATravelStopsItWithoutALanding) {
  Board b;
  b.Driver().TapPoint(2);
  // The second tap is spelled out because the driver's own tap would wait for the landing, and the
  // load has to come in mid-travel.
  glm::vec2 p = b.Driver().PointScreen(5);
  b.input.PointerDown(p);
  b.Frame();
  b.input.PointerUp(p);
  b.Frames(5);  // 2.4 units of travel take 0.48 s
  // Five frames are about 0.08 s of the 0.48 s. If the end had already landed, the rest of the
  // test would prove nothing.
  ASSERT_TRUE(b.Control().IsAnimating());
  b.gm.LoadLevel(1);
  // One second is more than the travel had left, so a travel that survived the load would have
  // landed by now.
  b.Frames(60);
  EXPECT_EQ(b.Count("landing"), 0);
  EXPECT_EQ(b.Count("armed"), 0);
  // Each end is recorded on exactly the point it was set up on.
  for (int k = 0; k < 2; ++k) {
    int records = 0;
    // Adds 1 for each point that records this end. 0 would mean the set-up lost it, 2 that a
    // record from before the load was left behind.
    for (auto* pt : b.Control().points) records += pt->GetComponent<HandlePoint>()->handle == b.Control().ends[static_cast<std::size_t>(k)];
    EXPECT_EQ(records, 1) << "rope " << k;
  }
  // The load dropped the lift too: the next tap on an end is a first tap that lifts it.
  EXPECT_EQ(b.Control().LiftedEnd(), nullptr);
  // Clears the earlier lift and sounds so that the list below holds the next tap alone.
  b.ClearEvents();
  b.Driver().TapPoint(2);
  EXPECT_EQ(b.Names(), (std::vector<std::string>{"lift", "sound"}));
  EXPECT_NE(b.Control().LiftedEnd(), nullptr);
}

TEST(CrossingRuleTest, TwoRopesLeavingInOneStepCheerOnceAfterTheWin) {
  Board b;
  b.Driver().TapPoint(2);
  b.Driver().TapPoint(5);
  // The landing arms the ropes, and the contact test needs a solver step after that, so a few
  // frames have to pass.
  b.Frames(3);
  EXPECT_EQ(b.Count("armed"), 2);
  ASSERT_EQ(b.Count("removed"), 2);
  EXPECT_EQ(b.FrameOf("removed"), b.FrameOf("win")) << "both ropes leave at the solver step after the landing";
  // The cheer is raised once for the whole landing and carries the number of ropes that left, not
  // once per rope.
  ASSERT_EQ(b.Count("rope_hint"), 1);
  EXPECT_EQ((*b.First("rope_hint"))["count"], 2);
  auto names = b.Names();
  auto win = std::find(names.begin(), names.end(), "win");
  auto hint = std::find(names.begin(), names.end(), "rope_hint");
  EXPECT_LT(win, hint);
  EXPECT_TRUE(b.gm.currRopes.empty());
  EXPECT_TRUE(b.Control().isMoving) << "input stays blocked after the win";
}

// Calls RemoveRope directly and looks at the state from inside its callbacks, because the order of
// win, effect, blocked input and cheer cannot be seen once the call has returned.
TEST(CrossingRuleTest, TheLastRemovalRunsItsStepsInOrder) {
  Board b;
  // Needed for the vibration at the end of the expected list.
  MyGameInfo::Instance().SetIsVibrator(1);
  std::vector<std::string> seen;
  auto* pool = plat::EffectPool::Find("Effects");
  ASSERT_NE(pool, nullptr);
  // The key is made of the list's address and a number, so the two handlers stay distinct.
  b.gm.OnWin.AddKeyed(plat::HandlerKey::Slot(&seen, 1), [&] {
    seen.push_back("win");
    EXPECT_EQ(pool->CreatedCount("effect_shengli"), 0u);
  });
  b.gm.OnRopeHint.AddKeyed(plat::HandlerKey::Slot(&seen, 2), [&](int n) {
    seen.push_back("hint" + std::to_string(n));
    EXPECT_EQ(pool->CreatedCount("effect_shengli"), 1u) << "the win effect comes before the cheer";
    EXPECT_TRUE(b.Control().isMoving) << "input is blocked before the cheer";
  });
  // Drops what the start of the level recorded, since the whole event list is compared below.
  b.ClearEvents();
  // As if rope 1 had left with this landing's first removal and rope 0 leaves now.
  b.gm.currRopes = {0};
  // counter holds the removals of this landing so far. RemoveRope raises it from 1 to 2, which
  // gives "hint2", and taking out the last rope makes it a win.
  b.gm.counter = 1;
  b.gm.RemoveRope(0);
  EXPECT_EQ(seen, (std::vector<std::string>{"win", "hint2"}));
  std::vector<std::string> lines;
  // Turns each event into its name plus, where there is one, its item or method, for example
  // "sound:wancall" or "host:vibrate".
  for (const auto& e : b.events) lines.push_back(e["event"].get<std::string>() + (e.contains("item") ? ":" + e["item"].get<std::string>() : "") +
                                                 (e.contains("method") ? ":" + e["method"].get<std::string>() : ""));
  EXPECT_EQ(lines, (std::vector<std::string>{"win", "sound:wancall", "rope_hint", "host:vibrate"}));
  // Half a second is 30 frames; one more makes sure the delayed vibration has run.
  b.Frames(31);
  EXPECT_EQ(b.Count("host"), 2) << "the second vibration half a second later";
}

// One removal vibrates at once and again half a second later. Two of them 0.3 s apart must not add
// up to four vibrations; the total stays at two.
TEST(CrossingRuleTest, TwoRemovalsWithinHalfASecondVibrateTwiceInAll) {
  Board b(3);  // three ropes
  MyGameInfo::Instance().SetIsVibrator(1);
  b.ClearEvents();
  // Two of the three ropes leave, so one remains and no win may be raised.
  b.gm.RemoveRope(2);
  b.Frames(18);  // 0.3 s
  b.gm.RemoveRope(1);
  b.Frames(40);
  EXPECT_EQ(b.Count("host"), 2);
  EXPECT_EQ(b.Count("win"), 0);
}

TEST(RopeTest, TheContactTestRunsOnceAndCountsOnlyCloseContactsOfItsOwnParticles) {
  Board b;
  RuntimeRope& r = b.Rope(0);
  plat::RopeSolver& solver = *r.solver;
  // Contacts name particles by their index in the solver, which the ropes share, so each rope's
  // own particle 5 has to be translated first.
  const int mine = r.rope->SolverIndex(5);
  const int other = b.Rope(1).rope->SolverIndex(5);
  struct Case {
    const char* what;
    plat::Contact contact;
    bool stays;
  };
  const Case cases[] = {
      {"close contact of its own particle", {mine, other, 0.005f, {}}, true},
      {"exactly 0.01 does not count", {mine, other, 0.01f, {}}, false},
      {"its particle as the second one does not count", {other, mine, -0.01f, {}}, false},
  };
  for (const Case& c : cases) {
    b.ClearEvents();
    // A case that ends in a removal takes the rope out of play and marks it as removed. Both are
    // put back by hand, or the rope could not be armed for the next case.
    b.gm.currRopes = {0, 1};
    r.isRemove = false;
    r.AddParticleCollision();
    ASSERT_TRUE(r.IsArmed());
    // Hands the rope one made-up contact in place of a real solver step. The rope stays only if
    // its own particle comes first and the distance is below 0.01; with no such contact it is
    // removed.
    solver.OnParticleCollision.Invoke({c.contact});
    EXPECT_FALSE(r.IsArmed()) << c.what << ": the test runs once per arming";
    EXPECT_EQ(b.Count("removed"), c.stays ? 0 : 1) << c.what;
  }
  // The last case removed the rope and isRemove has not been reset, so this arming must be
  // refused.
  r.AddParticleCollision();
  EXPECT_FALSE(r.IsArmed()) << "a rope being reeled in is not armed again";
}

TEST(RopeTest, ASetUpDuringTheReelInEndsItAndTheRopeIsBackAtItsLength) {
  Board b;
  b.Driver().TapPoint(2);
  b.Driver().TapPoint(5);
  b.Frames(3);
  ASSERT_EQ(b.Count("win"), 1);
  // The reel-in has to be under way at this point, or the load would have nothing to interrupt.
  ASSERT_TRUE(b.Rope(0).isShou);
  b.gm.LoadLevel(1);  // what a restart loads (the window part needs the UI)
  // 150 frames are 2.5 s, which leaves half a second to spare after the lengthening.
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
  // The first win is still in the list and would otherwise be counted with the second.
  b.ClearEvents();
  b.Driver().TapPoint(2);
  b.Driver().TapPoint(5);
  b.Frames(3);
  EXPECT_EQ(b.Count("win"), 1) << "the restarted board plays to its win";
}

TEST(RopeTest, AFinishedReelInHidesRopeAndHead) {
  Board b;
  b.Driver().TapPoint(2);
  b.Driver().TapPoint(5);
  // One second lets both reel-ins finish. After that the rope has given up its blueprint, and head
  // and end are hidden.
  b.Frames(60);
  for (int k = 0; k < 2; ++k) {
    EXPECT_FALSE(b.Rope(k).isShou);
    EXPECT_FALSE(b.Rope(k).rope->HasBlueprint());
    EXPECT_FALSE(b.Control().heads[static_cast<std::size_t>(k)]->ActiveSelf());
    EXPECT_FALSE(b.Control().ends[static_cast<std::size_t>(k)]->ActiveSelf());
  }
  EXPECT_EQ(plat::EffectPool::Find("Effects")->CreatedCount("effect_shoujianshe"), 2u);
}

// The draw starts at 81: level 80 still loads as itself. What currLevel reports is the drawn row,
// not the number asked for, and the loaded configuration must agree with it.
TEST(LevelManagerTest, LevelsBeyondTheTableDrawARowFrom15To79) {
  Board b;
  for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    // Fixed seeds make each draw repeatable, so a failure can be reproduced.
    plat::SetRandomSeed(seed);
    b.gm.LoadLevel(81);
    int level = MyGameInfo::Instance().currLevel();
    EXPECT_GE(level, 15);
    EXPECT_LE(level, 79);
    EXPECT_EQ(b.gm.levelConfig->level(), level);
  }
  // Gives up the fixed seed so that it does not carry over into later tests.
  plat::SetRandomSeed(std::nullopt);
  b.gm.LoadLevel(80);
  EXPECT_EQ(b.gm.levelConfig->level(), 80);
}

// Level 2 is the one with long ropes. Heads hang at the height of the bar, so they have to move
// along with it on each load.
TEST(LevelManagerTest, TheBarSitsHigherForLongRopes) {
  Board b;
  const std::pair<int, float> table[] = {{1, 2.0f}, {2, 4.07f}, {3, 2.0f}};  // types 0, 1, 2
  for (auto [level, y] : table) {
    b.gm.LoadLevel(level);
    glm::vec3 p = b.scene.Find("Gang")->transform().Position();
    EXPECT_FLOAT_EQ(p.y, y) << "level " << level;
    EXPECT_FLOAT_EQ(p.z, -2.23f);
    EXPECT_FLOAT_EQ(b.Control().heads[0]->transform().Position().y, y);
  }
  // Level 3 was loaded last, so three ropes are in play here.
  EXPECT_EQ(b.gm.currRopes, (std::vector<int>{0, 1, 2}));
  // ropeIds does not hold one entry per rope: three ropes give 3 entries, but two give only 1.
  EXPECT_EQ(b.gm.ropeIds.size(), 3u);
  // Going from three ropes to two must switch off the rope that is no longer used, because the
  // rope objects are kept between levels.
  b.gm.LoadLevel(1);
  EXPECT_FALSE(b.Rope(2).gameObject().ActiveSelf());
  EXPECT_FALSE(b.Rope(3).gameObject().ActiveSelf());
  EXPECT_EQ(b.gm.ropeIds.size(), 1u);
}

TEST(LevelManagerTest, TheSceneIsTheBoardLayout) {
  // The rules judge crossings on BoardLayout; the scene the player sees must be the same board.
  Board b;
  ASSERT_EQ(b.Control().points.size(), static_cast<std::size_t>(BoardLayout::kPointCount));
  for (int i = 0; i < BoardLayout::kPointCount; ++i) {
    const glm::vec3 p = b.Control().points[static_cast<std::size_t>(i)]->transform().Position();
    const glm::vec3 want = BoardLayout::PointPosition(i);
    EXPECT_FLOAT_EQ(p.x, want.x) << "point " << i;
    EXPECT_FLOAT_EQ(p.y, want.y) << "point " << i;
    EXPECT_FLOAT_EQ(p.z, want.z) << "point " << i;
  }
  // The same spacing is held twice, in the scene and in the rules. Changing one alone would make
  // the rules judge crossings on heads that hang elsewhere.
  EXPECT_FLOAT_EQ(b.scene.Find("Gang")->GetComponent<Gang>()->offset, BoardLayout::kHeadSpacing);
  for (int level : {1, 2, 3}) {  // types 0, 1, 2
    b.gm.LoadLevel(level);
    const int n = b.gm.levelConfig->ropeNumber(), type = b.gm.levelConfig->type();
    for (int k = 0; k < n; ++k) {
      const glm::vec3 head = b.Control().heads[static_cast<std::size_t>(k)]->transform().Position();
      // The place of a head depends on the number of ropes and on the type, which sets the height,
      // so both are passed along with the index.
      const glm::vec3 want = BoardLayout::HeadPosition(k, n, type);
      EXPECT_FLOAT_EQ(head.x, want.x) << "level " << level << " rope " << k;
      EXPECT_FLOAT_EQ(head.y, want.y) << "level " << level << " rope " << k;
      EXPECT_FLOAT_EQ(head.z, want.z) << "level " << level << " rope " << k;
    }
  }
}

TEST(ChallengeTest, TheLastStepFailsOnceWhenRopesRemain) {
  Board b;
  b.gm.LoadChallengeLevel(1);  // one step
  b.Driver().TapPoint(2);
  b.Driver().TapPoint(1);  // still crossed
  // A fail is decided 0.2 s after the last step, which is 12 frames; 20 leave a margin.
  b.Frames(20);
  EXPECT_EQ(b.Count("fail"), 1);
  b.Driver().TapPoint(1);
  b.Driver().TapPoint(0);
  b.Frames(20);
  EXPECT_EQ(b.Count("fail"), 1) << "later moves raise nothing";
}

TEST(ChallengeTest, TheLastStepDoesNotFailWithOneRopeLeft) {
  Board b;
  b.gm.LoadChallengeLevel(1);
  b.Driver().TapPoint(2);
  b.Driver().TapPoint(1);
  // Takes a rope away by hand between the last step and the decision. With a single rope left
  // nothing can cross any more, so the challenge must not fail.
  b.gm.RemoveRope(1);  // a rope leaves within the 0.2 s
  b.Frames(20);
  EXPECT_EQ(b.Count("fail"), 0);
  // Moves are no longer limited: they count below zero and never fail.
  b.Driver().TapPoint(3);
  b.Driver().TapPoint(4);
  b.Frames(20);
  // The allowed step had brought the count to 0, so the further move takes it below.
  EXPECT_LT(b.gm.steps, 0);
  EXPECT_EQ(b.Count("fail"), 0);
}

TEST(ChallengeTest, ADraggedLastStepThatClearsTheBoardIsAWin) {
  Board b;
  b.gm.LoadChallengeLevel(1);
  // A drag uses up the step at the release, while both ropes are still on the board and the
  // landing is yet to come. The delayed decision must not turn that moment into a fail.
  b.Driver().DragPoint(2, 5);
  b.Frames(20);
  EXPECT_EQ(b.Count("win"), 1);
  EXPECT_EQ(b.Count("fail"), 0);
}

// Steps are counted from moves, and a return to the origin raises none: the count goes 3, 3, 2.
TEST(ChallengeTest, ReturningToTheOriginCostsNoStep) {
  Board b;
  b.gm.LoadChallengeLevel(3);
  b.Driver().TapPoint(2);
  b.Driver().TapPoint(2);
  EXPECT_EQ(b.gm.steps, 3);
  b.Driver().TapPoint(2);
  b.Driver().TapPoint(1);
  EXPECT_EQ(b.gm.steps, 2);
}

TEST(ChallengeTest, LoadingAStepChallengeTwiceSubscribesOnce) {
  Board b;
  // Other subscribers may already be present, so the checks compare with this count and not with
  // zero.
  const std::size_t base = b.Control().OnMove.Count();
  b.gm.LoadChallengeLevel(3);
  b.Driver().TapPoint(2);
  b.Driver().TapPoint(1);
  b.gm.LoadChallengeLevel(3);
  // Loading again must replace the subscription. A second one would charge two steps for each
  // move.
  EXPECT_EQ(b.Control().OnMove.Count(), base + 1);
  EXPECT_EQ(b.gm.steps, 3);
  EXPECT_TRUE(b.gm.IsChallengeLevel());
  // A time limit needs no step counting, so this load has to remove the subscription; the ordinary
  // level below must do the same.
  b.gm.LoadChallengeLevel(2);  // time-limited
  EXPECT_EQ(b.Control().OnMove.Count(), base);
  b.gm.LoadChallengeLevel(3);
  b.gm.LoadLevel(1);
  EXPECT_EQ(b.Control().OnMove.Count(), base);
  EXPECT_FALSE(b.gm.IsChallengeLevel());
}

// An interstitial is due when the level is at least the first number and divisible by the second.
// "3,2" shows it at 4, 6 and 8, but not at 2, which is too early, or at 3 and 5, which are odd.
TEST(PacingTest, TheWinInterstitialFollowsTheHostsText) {
  Board b;
  struct Case {
    std::optional<std::string> text;
    std::vector<int> shown, hidden;
  };
  // Order matters, as one manager serves all cases: "no answer" holds only before any text is
  // given, and an unreadable text must also undo the pattern before it. Only the first and third
  // characters are read, so "5,2,9" acts like "5,2". Literals are split after a hex escape where a
  // digit follows, because the digit would otherwise become part of the escape.
  const Case cases[] = {
      {std::nullopt, {1, 2, 3}, {}},
      {"", {1, 2, 3}, {}},
      {"3,2", {4, 6, 8}, {1, 2, 3, 5}},
      {"0,1", {1, 2, 3, 4, 5}, {}},
      {"5|5", {5, 10, 15}, {1, 4, 6, 9}},
      {"5,2,9", {6, 8}, {4, 5, 7}},
      // Read by characters: any one character separates, a full-width comma or a CJK one too.
      {"3\xef\xbc\x8c" "2", {4, 6, 8}, {1, 2, 3, 5}},
      {"2\xe3\x80\x81" "4", {4, 8}, {2, 3, 6}},
      {"1\xf0\x9f\x99\x82" "3", {3, 6}, {1, 2, 4}},
      // Texts that cannot be read are ignored like an empty one: every win.
      {"3", {1, 2, 3}, {}},
      {"3,", {1, 2, 7}, {}},
      {"a,2", {1, 2, 3}, {}},
      {"3,x", {1, 2, 3}, {}},
      {"3,0", {1, 2, 3}, {}},
      {"3\xef\xbc", {1, 2, 3}, {}},   // a cut separator is two characters: no digit at the third
      {"3\xef\xbc" "2", {1, 2, 5}, {}},  // likewise: the third character is a broken byte
      {"\xef\xbc\x8c" "3" "2", {1, 2, 5}, {}},
  };
  MyGameManager& gm = b.gm;
  for (const Case& c : cases) {
    std::vector<std::string> calls;
    // Records each host call as its method and the text of its first argument, which is where
    // "level_fail" is looked for.
    b.host.OnCall.AddKeyed(plat::HandlerKey::Slot(&calls, 1), [&](const std::string& m, const plat::HostArgs& args) {
      calls.push_back(m + (args.empty() ? "" : " " + args.front().text));
    });
    if (c.text) gm.OnWinExtraParams(*c.text);
    // The handler writes to a list that lives for one round of the loop, so it has to be removed
    // before the round ends.
    b.host.OnCall.RemoveKeyed(plat::HandlerKey::Slot(&calls, 1));
    const std::string label = c.text ? "\"" + *c.text + "\"" : "no answer";
    for (int level : c.shown) EXPECT_TRUE(gm.HaveWinIntAd(level)) << label << " level " << level;
    for (int level : c.hidden) EXPECT_FALSE(gm.HaveWinIntAd(level)) << label << " level " << level;
    if (c.text) {
      EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const std::string& s) { return s.find("level_fail") != std::string::npos; }))
          << label << ": the level_fail request is still made";
    }
  }
}

}  // namespace
