// The main flow played end to end through the headless driver: the main window and its HUD, the
// result routing after a won or lost level, the win and fail windows and the challenge windows,
// with the store, the host calls and the windows shown as the evidence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/rope_handle_control.h"
#include "game/my_game_manager.h"
#include "platform/gui/root.h"
#include "platform/gui/widgets.h"
#include "player/my_game_info.h"
#include "tests/screens_main/main_flow_world.h"
#include "ui/main_view.h"
#include "ui/ui_base.h"
#include "ui/ui_class_registry.h"
#include "ui/ui_manager.h"

namespace {

using mainflow::World;

// Both helpers look the singleton up at each call, so a test that builds several Worlds keeps no
// reference from an earlier one.
MyGameInfo& Info() { return MyGameInfo::Instance(); }
MyGameManager& Gm() { return MyGameManager::Instance(); }

constexpr int kStart = 1, kPlay = 0;  // pages of MainView's "start" controller
constexpr float kBar = 1.05f;         // the key or box bar's 1 s fill, and a frame or two

// Reads the image a nested loader points at: first the component inside the window, then the
// loader inside that component.
std::string LoaderUrl(World& w, const std::string& window, const std::string& com, const std::string& loader) {
  return w.Obj(window, com).AsCom()->Child(loader).AsLoader()->Url();
}

// Takes the challenge number, which counts from 1, while the list and the click paths count from
// 0. Challenge 3 is ItemAt(2) here and "ChallengeView/list/2" in a click.
plat::gui::GComponent& ChallengeItem(World& w, int n) {
  return *w.Obj("ChallengeView", "list").AsList()->ItemAt(n - 1);
}

bool Shown(plat::gui::GComponent& item, const char* child) { return item.Child(child).IsShown(); }

// Runs frames while the key bar of a normal win fills; a window the build does not have yet ends
// the routing handler with the framework's exception, which is what the test then checks.
std::string RouteAfterBar(World& w, float seconds = kBar) {
  try {
    w.Wait(seconds);
  } catch (const UiException& e) {
    // Hands the message back instead of failing, so the caller can compare it with the window name
    // it expects. An empty result means that nothing was thrown.
    return e.what();
  }
  return "";
}

// A player on level 5 with the time challenge open and gold enough for it.
void TimeChallengeOpen(MyGameInfo& info) {
  info.SetCurrLevel(5);
  info.SetPlayerLevel(5);
  info.SetGolds(20);
  // State 2 means open and not yet tried. The 20 gold pays the entry cost of 10 and leaves 10,
  // which the retry test uses to show that a retry takes no gold.
  info.SetChallengeLevelState(mainflow::kTimeChallenge, 2);
}

// Asks the registry by name at run time, so the tests need no reference to the window's class and
// can check either outcome.
bool HasWindowClass(const char* name) { return UiClassRegistry<UiBase>::Has(name); }

TEST(MainFlowScenario, AFreshInstallPlaysLevelOneAtOnceCollectsAndOpensLevelTwoOnTheStartPage) {
  World w;
  ASSERT_TRUE(w.Showing("MainView"));
  EXPECT_EQ(w.Page("MainView", "start"), kPlay) << "the first level starts without a start tap";
  EXPECT_FALSE(w.Obj("MainView", "btnSkip").IsShown());
  EXPECT_FALSE(w.Obj("MainView", "btnRestart").IsShown());
  EXPECT_EQ(w.Text("MainView", "txtLevel"), "1");
  // The event belongs to the start tap, and this level began without one.
  EXPECT_EQ(w.CountCalls("umengOnEvent(Levelstart,1)"), 0);

  w.WinBoard();
  // Both ropes leave in the one move: the second removal raises the combo banner.
  ASSERT_EQ(w.Events("rope_hint").size(), 1u);
  EXPECT_TRUE(w.Obj("MainView", "hint").IsShown());
  EXPECT_EQ(LoaderUrl(w, "MainView", "hint", "n0"), "ui://MainPanel/face_2");
  EXPECT_EQ(LoaderUrl(w, "MainView", "hint", "n2"), "ui://MainPanel/hit_2");
  // The bars fill now and are stored with the level, as one step, when the bar has filled.
  EXPECT_EQ(Info().KeyProgress(), 0);
  EXPECT_EQ(Info().currLevel(), 1);
  EXPECT_TRUE(w.Showing("MainView")) << "the main window waits for the key bar";

  // The end of the key bar's fill is the moment everything changes at once: progress and level are
  // stored, the events are sent and the win window replaces the main one.
  w.Wait(kBar);
  ASSERT_TRUE(w.Showing("WinView"));
  EXPECT_EQ(Info().KeyProgress(), 10);
  EXPECT_EQ(Info().BoxProgress(), 10);
  EXPECT_FALSE(w.Showing("MainView"));
  EXPECT_EQ(Info().currLevel(), 2);
  EXPECT_EQ(Info().playerLevel(), 2);
  EXPECT_EQ(w.CountCalls("umengOnEvent(level_win,1)"), 1);
  EXPECT_EQ(w.CountCalls("showMessageAd(msg,0,0)"), 1);
  EXPECT_EQ(w.CountCalls("hideBanner()"), 1);
  EXPECT_EQ(w.Text("WinView", "txtGet"), "10");
  EXPECT_EQ(w.Text("WinView", "txtThree"), "30");
  EXPECT_FALSE(w.Obj("WinView", "btnNo").IsShown());
  EXPECT_FALSE(w.Clickable("WinView", "btnThree")) << "the triple button waits for the box bar";

  w.Wait(kBar);
  EXPECT_TRUE(w.Clickable("WinView", "btnThree"));
  EXPECT_DOUBLE_EQ(w.Obj("WinView", "boxProsgress").AsProgress()->Value(), 10);
  EXPECT_FALSE(w.Obj("WinView", "btnNo").IsShown());
  // Together with the wait above this makes 1.05 + 2.0 = 3.05 s, just past the 3 s delay of the
  // plain reward button.
  w.Wait(2.0f);
  ASSERT_TRUE(w.Obj("WinView", "btnNo").IsShown()) << "the plain reward shows 3 s after the window opened";
  EXPECT_EQ(Info().Golds(), 0) << "nothing is paid before the player leaves";

  // Cleared here so that the single "level" event expected below can come from collecting the
  // reward and from nothing earlier.
  w.ClearEvents();
  w.Click("WinView/btnNo");
  EXPECT_EQ(w.CountCalls("showIntAd(level_win)"), 1) << "no pacing from the host: every win has an interstitial";
  EXPECT_EQ(w.CountCalls("hideMessageAd()"), 1);
  EXPECT_EQ(Info().Golds(), 10);
  EXPECT_FALSE(w.Showing("WinView"));
  ASSERT_TRUE(w.Showing("MainView"));
  ASSERT_EQ(w.Events("level").size(), 1u);
  EXPECT_EQ(w.Events("level")[0]["level"], 2);
  EXPECT_EQ(w.Page("MainView", "start"), kStart);
  EXPECT_TRUE(w.Obj("MainView", "btnSkip").Visible());
  EXPECT_TRUE(w.Obj("MainView", "btnRestart").Visible());
  EXPECT_EQ(w.Text("MainView", "txtGold"), "10");
  EXPECT_EQ(w.Text("MainView", "txtLevel"), "2");

  w.Click("MainView/btnStart");
  EXPECT_EQ(w.Page("MainView", "start"), kPlay);
  EXPECT_TRUE(w.Clickable("MainView", "btnSkip"));
  EXPECT_TRUE(w.Clickable("MainView", "btnRestart"));
  EXPECT_TRUE(w.Obj("MainView", "keyProgress").IsShown());
  // The start button answers both its touch-end and its click, so one tap reports twice.
  EXPECT_EQ(w.CountCalls("umengOnEvent(Levelstart,2)"), 2);
}

TEST(MainFlowScenario, AWinThatFillsTheKeyBarOpensTheChestAndStillCountsTheLevel) {
  // A win adds 10, so 90 becomes 100: the bar is full, turns into one key and starts again from 0.
  World w([](MyGameInfo& info) { info.SetKeyProgress(90); });
  w.WinBoard();
  std::string error = RouteAfterBar(w);
  EXPECT_EQ(Info().KeyProgress(), 0);
  EXPECT_EQ(Info().keys(), 1);
  // The progress and key checks above hold in both branches, because they are stored before the
  // routing asks for a window. What follows depends on whether the chest window is registered.
  if (HasWindowClass("BoxView")) {
    ASSERT_EQ(error, "");
    EXPECT_TRUE(w.Showing("BoxView"));
    EXPECT_FALSE(w.Showing("WinView")) << "the win window follows when the chest closes";
    EXPECT_FALSE(w.Showing("MainView"));
    // The level counts as won although the chest stands between the win and its reward.
    EXPECT_EQ(Info().currLevel(), 2);
    EXPECT_EQ(Info().playerLevel(), 2);
    // Leaving the chest opens the win window with the level's reward.
    w.Click("BoxView/btnClose");
    ASSERT_TRUE(w.Showing("WinView"));
    EXPECT_EQ(w.Text("WinView", "txtGet"), std::to_string(mainflow::kLevelReward));
    // The win window's 3 s delay starts when the chest closes, since that is when the window
    // opens.
    w.Wait(3.1f);
    w.Click("WinView/btnNo");
    EXPECT_TRUE(w.Showing("MainView"));
    EXPECT_EQ(w.Events("level").back()["level"], 2);
  } else {
    EXPECT_EQ(error, "不存在BoxView页面") << "the routing asks for the chest window by name";
  }
}

TEST(MainFlowScenario, AWinThatFillsTheGiftBarOpensTheGiftWindowOverTheWinWindow) {
  // 90 + 10 = 100 fills the gift bar. Unlike the key bar, it is stored full at the win and is
  // emptied later, by the win window.
  World w([](MyGameInfo& info) { info.SetBoxProgress(90); });
  w.WinBoard();
  w.Wait(kBar);
  ASSERT_TRUE(w.Showing("WinView"));
  EXPECT_EQ(Info().BoxProgress(), 100);
  // This second wait is for the win window's own bar; the first was for the main window's key bar.
  // The gift window is asked for when this fill ends.
  std::string error = RouteAfterBar(w);
  EXPECT_EQ(Info().BoxProgress(), 0);
  if (HasWindowClass("GiftView")) {
    ASSERT_EQ(error, "");
    EXPECT_TRUE(w.Showing("GiftView"));
    EXPECT_TRUE(w.Showing("WinView")) << "the win window stays beneath the gift window";
    // The bar on screen has to be emptied along with the stored progress, since the win window can
    // still be seen.
    EXPECT_DOUBLE_EQ(w.Obj("WinView", "boxProsgress").AsProgress()->Value(), 0);
    EXPECT_EQ(w.CountCalls("hideMessageAd()"), 1);
    EXPECT_TRUE(w.Clickable("WinView", "btnThree"));
    // Leaving the gift window uncovers the win window, which still pays on collect.
    w.Wait(3.1f);
    w.Click("GiftView/btnNo");
    EXPECT_FALSE(w.Showing("GiftView"));
    w.Click("WinView/btnNo");
    EXPECT_EQ(Info().Golds(), mainflow::kLevelReward);
    EXPECT_TRUE(w.Showing("MainView"));
  } else {
    EXPECT_EQ(error, "不存在GiftView页面") << "the win window asks for the gift window by name";
  }
}

TEST(MainFlowScenario, PlayerLevelTenOpensChallengeOneWhichIsBoughtWonScoredAndPaid) {
  // Level 9 is one win short of the level that opens challenge 1. The win's 10 gold makes 50 + 10
  // = 60, the sum the later gold checks start from.
  World w([](MyGameInfo& info) {
    info.SetCurrLevel(9);
    info.SetPlayerLevel(9);
    info.SetGolds(50);
  });
  ASSERT_EQ(w.Page("MainView", "start"), kStart);
  w.Click("MainView/btnStart");
  w.WinBoard();
  w.Wait(kBar);
  ASSERT_TRUE(w.Showing("WinView"));
  EXPECT_EQ(Info().GetChallengeLevelState(1), 2) << "player level 10 opens challenge 1";
  // The win window opened about 1 s into the 1.05 s wait above, so 3.0 s more is just enough for
  // the plain reward button to appear.
  w.Wait(3.0f);
  w.Click("WinView/btnNo");
  ASSERT_EQ(Info().Golds(), 60);

  w.BuyChallenge(1);
  EXPECT_EQ(Info().Golds(), 60 - mainflow::kChallengeCost);
  EXPECT_FALSE(w.Showing("ChallengeView"));
  EXPECT_TRUE(w.Showing("MainView"));
  // From here the board holds the challenge, while the player's normal level stays at 10 and is
  // what the main window returns to later.
  ASSERT_TRUE(Gm().IsChallengeLevel());
  EXPECT_EQ(w.CountCalls("umengOnEvent(Challenge_u,1)"), 1);
  EXPECT_EQ(w.CountCalls("umengOnEvent(Challenge_scr,1)"), 1);
  EXPECT_TRUE(w.Obj("MainView", "stepNum").IsShown());
  EXPECT_FALSE(w.Obj("MainView", "n17").IsShown());
  EXPECT_EQ(w.Text("MainView", "txtType"), "步数");
  EXPECT_EQ(w.Text("MainView", "txtTime"), "10");
  EXPECT_EQ(w.Page("MainView", "start"), kStart) << "a challenge waits for the start tap";

  // Cleared so that the move count below covers the challenge alone, without the moves of the
  // level won before it.
  w.ClearEvents();
  w.Click("MainView/btnStart");
  EXPECT_FALSE(w.Obj("MainView", "keyProgress").IsShown());
  EXPECT_FALSE(w.Obj("MainView", "btnSkip").IsShown());
  EXPECT_FALSE(w.Obj("MainView", "n25").IsShown());
  EXPECT_EQ(w.CountCalls("umengOnEvent(Levelstart,10)"), 0);
  // Six moves that keep the ropes crossed, then the seventh clears the board.
  const int crossed[][2] = {{2, 1}, {1, 0}, {0, 1}, {1, 0}, {0, 1}, {1, 0}};
  // Each move starts where the last one ended: 2 to 1, 1 to 0, 0 to 1 and so on, finishing at 0.
  // Six moves from a budget of 10 leave 4.
  for (auto [from, to] : crossed) w.Move(from, to);
  EXPECT_EQ(w.Text("MainView", "txtTime"), "4");
  // The 0 is where the sixth move left the free end. The winning move is counted as well, so the
  // display goes from 4 to 3.
  w.WinBoard(0);
  EXPECT_EQ(w.Text("MainView", "txtTime"), "3");
  EXPECT_EQ(w.Events("move").size(), 7u);

  w.Wait(kBar);
  ASSERT_TRUE(w.Showing("ChallengeWinView"));
  EXPECT_FALSE(w.Showing("MainView"));
  EXPECT_FALSE(Gm().IsChallengeLevel());
  EXPECT_EQ(Info().GetChallengeLevelState(1), 1);
  // The score is the number of steps used: 10 allowed less 3 left makes 7.
  EXPECT_EQ(Info().ChallengeScore(1), "7");
  // 10 from the win of level 9 and 10 from this one.
  EXPECT_EQ(Info().KeyProgress(), 20) << "a challenge win adds the normal level's bar progress too";
  EXPECT_EQ(w.Text("ChallengeWinView", "txtAward"), "100");
  EXPECT_EQ(w.Text("ChallengeWinView", "txtFinish"), "14项挑战中的1项");
  EXPECT_EQ(Info().Golds(), 50) << "the reward is paid when the player leaves";

  w.ClearEvents();
  w.Click("ChallengeWinView/btnGet");
  // 50 + 100 = 150, paid on the click and not when the window opened.
  EXPECT_EQ(Info().Golds(), 50 + mainflow::kChallengeReward);
  EXPECT_FALSE(w.Showing("ChallengeWinView"));
  ASSERT_TRUE(w.Showing("MainView"));
  ASSERT_EQ(w.Events("level").size(), 1u);
  EXPECT_EQ(w.Events("level")[0]["challenge"], false);
  EXPECT_EQ(w.Events("level")[0]["level"], 10) << "back to the normal level the player was on";
  EXPECT_FALSE(w.Obj("MainView", "stepNum").IsShown());

  // The won challenge now offers its score and a free replay.
  w.Click("MainView/btnChallenge");
  auto& item = ChallengeItem(w, 1);
  EXPECT_TRUE(Shown(item, "groupWin"));
  EXPECT_FALSE(Shown(item, "groupNot"));
  EXPECT_EQ(item.Child("txtScore").AsTextField()->Text(), "7");
  // Position 0 is challenge 1. The 150 gold checked below is the sum held before the click, so
  // starting the replay took nothing.
  w.Click("ChallengeView/list/0/btnAgain");
  EXPECT_TRUE(Gm().IsChallengeLevel());
  EXPECT_EQ(Info().Golds(), 150) << "a replay is free";
}

TEST(MainFlowScenario, ATimeChallengeWonWithTwoSecondsLeftScoresEighteenSeconds) {
  World w(TimeChallengeOpen);
  w.BuyChallenge(mainflow::kTimeChallenge);
  EXPECT_EQ(w.Text("MainView", "txtType"), "剩余时间");
  EXPECT_EQ(w.Text("MainView", "txtTime"), "00:20");
  w.Wait(2.0f);
  EXPECT_EQ(w.Text("MainView", "txtTime"), "00:20") << "the clock waits for the start tap";

  w.Click("MainView/btnStart");
  // Timing is measured in frames from the start tap, because the waits and taps that follow use up
  // frames of their own.
  const long started = w.FrameNow();
  w.Wait(1.0f);
  EXPECT_EQ(w.Text("MainView", "txtTime"), "00:19");
  w.Driver().TapPoint(2);  // lift the free end
  // Runs up to frame 17.6 * 60 = 1056 after the start tap, less the frames already spent on the 1
  // s wait and on lifting the rope end.
  w.Frames(static_cast<int>(17.6f * 60) - static_cast<int>(w.FrameNow() - started));
  w.Driver().TapPoint(5);
  // The ropes need some time to leave after the tap, so this polls frame by frame for the win. It
  // gives up after 120 frames, or 2 s, and the assertion below then fails.
  for (int i = 0; i < 120 && w.Events("win").empty(); ++i) w.Frames(1);
  ASSERT_EQ(w.Events("win").size(), 1u);
  // The win's own frame number gives the true playing time at 60 frames a second. A time between
  // 17.5 and 18.5 s is 18 to the nearest second, which leaves 20 - 18 = 2 on the display.
  const double elapsed = static_cast<double>(w.Events("win")[0]["frame"].get<long>() - started) / 60.0;
  ASSERT_GT(elapsed, 17.5);
  ASSERT_LT(elapsed, 18.5);
  EXPECT_EQ(w.Obj("MainView", "txtTime").AsTextField()->Text(), "00:2") << "whole seconds, unpadded";

  w.Wait(kBar);
  ASSERT_TRUE(w.Showing("ChallengeWinView"));
  EXPECT_EQ(Info().ChallengeScore(mainflow::kTimeChallenge), "00:18");
  // The stopped clock cannot lose the challenge afterwards.
  w.Wait(3.0f);
  EXPECT_FALSE(w.Showing("FailView"));
  EXPECT_EQ(Info().GetChallengeLevelState(mainflow::kTimeChallenge), 1);
}

TEST(MainFlowScenario, ATimeChallengeRunsOutShowsTheFailWindowWhoseRetryAndGiveUpWork) {
  World w(TimeChallengeOpen);
  w.BuyChallenge(mainflow::kTimeChallenge);
  w.Click("MainView/btnStart");
  // With 0.3 s left the display already reads 0, but the attempt is not lost yet. The 0.4 s wait
  // below brings the total to 20.1 s and ends it.
  w.Wait(19.7f);
  EXPECT_EQ(w.Text("MainView", "txtTime"), "00:0");
  EXPECT_FALSE(w.Showing("FailView"));
  w.Wait(0.4f);
  ASSERT_TRUE(w.Showing("FailView"));
  EXPECT_FALSE(w.Showing("MainView"));
  EXPECT_EQ(Info().GetChallengeLevelState(mainflow::kTimeChallenge), -1);
  // The flag that marks a rope in motion also serves as the lock on a lost board. The retry has to
  // clear it again, which is checked further down.
  EXPECT_TRUE(Gm().handleControl->isMoving) << "the lost board takes no more picks";
  EXPECT_EQ(w.Text("FailView", "txtAward"), "100");

  // A video closed early retries nothing.
  w.Click("FailView/btnRestart");
  EXPECT_EQ(w.CountCalls("showRwAd(fh_video)"), 1);
  // Closing the video and completing it are separate reports from the host, and the retry hangs on
  // the second one.
  w.CloseVideo();
  EXPECT_TRUE(w.Showing("FailView"));

  w.ClearEvents();
  w.Click("FailView/btnRestart");
  w.CompleteVideo();
  EXPECT_FALSE(w.Showing("FailView"));
  ASSERT_TRUE(w.Showing("MainView"));
  ASSERT_EQ(w.Events("level").size(), 1u);
  EXPECT_EQ(w.Events("level")[0]["challenge"], true);
  // A retry loads the same challenge again, and its clock is back at the full 20 s behind the
  // start page.
  EXPECT_EQ(w.Events("level")[0]["level"], mainflow::kTimeChallenge);
  EXPECT_EQ(w.Page("MainView", "start"), kStart);
  EXPECT_EQ(w.Text("MainView", "txtTime"), "00:20");
  EXPECT_FALSE(Gm().handleControl->isMoving);
  EXPECT_EQ(Info().Golds(), 20 - mainflow::kChallengeCost) << "a retry costs a video, not gold";

  // A repeated completion from the host does not restart the attempt again.
  w.ClearEvents();
  w.CompleteVideo();
  EXPECT_TRUE(w.Events("level").empty());

  // The second attempt is lost in the same way, this time to test giving up instead of retrying.
  w.Click("MainView/btnStart");
  w.Wait(20.2f);
  ASSERT_TRUE(w.Showing("FailView"));
  w.ClearEvents();
  w.Click("FailView/btnGoOn");
  EXPECT_EQ(w.CountCalls("showIntAd(level_fail)"), 1);
  EXPECT_FALSE(w.Showing("FailView"));
  ASSERT_TRUE(w.Showing("MainView"));
  ASSERT_EQ(w.Events("level").size(), 1u);
  EXPECT_EQ(w.Events("level")[0]["challenge"], false);
  // Giving up returns to the normal level the player was on, 5, and the challenge keeps its lost
  // state.
  EXPECT_EQ(w.Events("level")[0]["level"], 5);
  EXPECT_FALSE(Gm().IsChallengeLevel());
  EXPECT_EQ(Info().GetChallengeLevelState(mainflow::kTimeChallenge), -1);
  EXPECT_FALSE(w.Obj("MainView", "stepNum").IsShown());
}

TEST(MainFlowScenario, UsingUpTheStepsOfAReplayedChallengeLosesItButKeepsItsWin) {
  // The challenge is seeded as won with a score of 5, so the loss below has a result it could
  // overwrite.
  World w([](MyGameInfo& info) {
    info.SetCurrLevel(3);
    info.SetChallengeLevelState(mainflow::kStepChallenge, 1);
    info.SetChallengeScore(mainflow::kStepChallenge, "5");
  });
  w.Click("MainView/btnChallenge");
  w.Click("ChallengeView/list/0/btnAgain");
  ASSERT_TRUE(Gm().IsChallengeLevel());
  EXPECT_EQ(Info().Golds(), 0) << "a replay is free";
  w.Click("MainView/btnStart");
  // Walks the free end from 2 to 1 and then back and forth between 1 and 0, which keeps the ropes
  // crossed. All the steps are spent without a win.
  int at = 2;
  for (int i = 0; i < mainflow::kChallengeSteps; ++i) {
    int to = at == 1 ? 0 : 1;
    w.Move(at, to);
    at = to;
  }
  EXPECT_EQ(w.Text("MainView", "txtTime"), "0");
  // A loss has no bar to fill, so 0.3 s is enough for the fail window to open.
  w.Wait(0.3f);
  EXPECT_EQ(w.Events("fail").size(), 1u);
  ASSERT_TRUE(w.Showing("FailView"));
  EXPECT_FALSE(w.Showing("MainView"));
  EXPECT_EQ(Info().GetChallengeLevelState(mainflow::kStepChallenge), 1) << "a challenge once won stays won";
  EXPECT_EQ(Info().ChallengeScore(mainflow::kStepChallenge), "5");
  w.Click("FailView/btnGoOn");
  EXPECT_EQ(w.Events("level").back()["level"], 3);
  EXPECT_FALSE(Gm().IsChallengeLevel());
}

// ---- the main window's HUD

struct PathCase {
  int currLevel;
  // Position within the block of twenty, counted from 0, so item 9 is the block's tenth level.
  int item;
  // Image of the path piece. In the cases below green lies behind the current level, yellow is the
  // current one and "while" lies ahead; the long form stands at each tenth level.
  const char* segment;
  int cupState;  // stored state of the item's challenge (long segments only)
  const char* cup;
};

TEST(MainViewTest, TheLevelPathShowsTheBlockOfTwentyAroundTheCurrentLevel) {
  const PathCase cases[] = {
      {20, 0, "line_green_short", 0, ""},
      {20, 9, "line_green_long", 1, "win1"},    // level 10 passed, challenge 1 won
      {20, 9, "line_green_long", -1, "win3"},   // lost
      {20, 9, "line_green_long", 0, "win2"},    // locked
      {20, 9, "line_green_long", 2, ""},        // open: no cup yet
      {20, 19, "line_yellow_long", 2, ""},      // level 20 is the current one, challenge 2 open
      {20, 19, "line_yellow_long", 1, "win1"},
      {21, 0, "line_yellow_short", 0, ""},      // level 21 starts the next block
      {21, 9, "line_while_long", 1, "win2"},    // level 30 ahead: always the locked cup
      {21, 5, "line_while_short", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("currLevel " + std::to_string(c.currLevel) + ", item " + std::to_string(c.item));
    // Integer division finds the block's start. For level 20, 19 / 20 * 20 = 0, so item 9 is level
    // 10; for level 21, 20 / 20 * 20 = 20, so item 9 is level 30.
    const int level = (c.currLevel - 1) / 20 * 20 + c.item + 1;
    World w([&](MyGameInfo& info) {
      info.SetCurrLevel(c.currLevel);
      // Each tenth level belongs to a challenge: level 10 to challenge 1, level 30 to challenge 3.
      // The other levels have none to seed.
      if (level % 10 == 0) info.SetChallengeLevelState(level / 10, c.cupState);
    });
    auto* list = w.Obj("MainView", "listChallengeItem").AsList();
    ASSERT_EQ(list->NumItems(), 20);
    auto* item = list->ItemAt(c.item);
    EXPECT_EQ(item->Child("n0").AsLoader()->Url(), std::string("ui://MainPanel/") + c.segment);
    EXPECT_EQ(item->Child("n1").AsLoader()->Url(), *c.cup ? std::string("ui://MainPanel/") + c.cup : "");
  }
}

TEST(MainViewTest, TheGoldCounterCountsToTheNewTotalAndTheShopMarkerFollowsTwoThousand) {
  World w([](MyGameInfo& info) { info.SetGolds(5000); });
  EXPECT_EQ(w.Text("MainView", "txtGold"), "5000");
  EXPECT_FALSE(w.Obj("MainView", "imgShopHint").Visible()) << "the marker waits for the next change";
  Info().SetGolds(1999);
  // The marker reacts to the change itself, before the counter has moved. 1999 is just below the
  // limit and 2000, tested below, already counts.
  EXPECT_FALSE(w.Obj("MainView", "imgShopHint").Visible());
  w.Wait(0.5f);
  // Strict bounds on both sides prove that the text is counting, neither still at the old total
  // nor already at the new one.
  int midway = std::stoi(w.Text("MainView", "txtGold"));
  EXPECT_LT(midway, 5000);
  EXPECT_GT(midway, 1999);
  w.Wait(1.1f);
  EXPECT_EQ(w.Text("MainView", "txtGold"), "1999");
  Info().SetGolds(2000);
  EXPECT_TRUE(w.Obj("MainView", "imgShopHint").Visible());
  w.Wait(1.6f);
  EXPECT_EQ(w.Text("MainView", "txtGold"), "2000");
}

TEST(MainViewTest, RestartingATimeChallengeStopsItsClockUntilTheNextStartTap) {
  World w(TimeChallengeOpen);
  w.BuyChallenge(mainflow::kTimeChallenge);
  w.Click("MainView/btnStart");
  // Five seconds of play take the display from 20 to 15, which proves that the clock was running
  // before the restart.
  w.Wait(5.0f);
  EXPECT_EQ(w.Text("MainView", "txtTime"), "00:15");
  w.ClearEvents();
  w.Click("MainView/btnRestart");
  EXPECT_EQ(w.CountCalls("showIntAd(restart_game)"), 1);
  EXPECT_EQ(w.CountCalls("umengOnEvent(restart,5)"), 1);
  ASSERT_TRUE(w.Showing("MainView"));
  ASSERT_EQ(w.Events("level").size(), 1u);
  EXPECT_EQ(w.Events("level")[0]["challenge"], true);
  EXPECT_EQ(w.Page("MainView", "start"), kStart);
  EXPECT_EQ(w.Text("MainView", "txtTime"), "00:20");
  // 5 + 16 = 21 s is past the old attempt's limit of 20, so a clock left over from it would have
  // opened the fail window.
  w.Wait(16.0f);
  EXPECT_FALSE(w.Showing("FailView")) << "the abandoned attempt's clock is gone";
  EXPECT_EQ(w.Text("MainView", "txtTime"), "00:20");
  w.Click("MainView/btnStart");
  // The new attempt counts from the full time: 20 - 3 = 17.
  w.Wait(3.0f);
  EXPECT_EQ(w.Text("MainView", "txtTime"), "00:17");
}

TEST(MainViewTest, RestartingANormalLevelReloadsItAndKeepsThePlayPage) {
  World w([](MyGameInfo& info) { info.SetCurrLevel(3); });
  w.Click("MainView/btnStart");
  // A move is made first, so that the restart acts on a level already in play.
  w.Move(2, 1);
  w.ClearEvents();
  w.Click("MainView/btnRestart");
  ASSERT_EQ(w.Events("level").size(), 1u);
  EXPECT_EQ(w.Events("level")[0]["level"], 3);
  // A restarted challenge goes back to the start page, while a normal level goes straight on in
  // play.
  EXPECT_EQ(w.Page("MainView", "start"), kPlay);
  EXPECT_TRUE(w.Showing("MainView"));
}

TEST(MainViewTest, SkippingNeedsACompletedVideoThenOpensTheNextLevel) {
  World w([](MyGameInfo& info) {
    info.SetCurrLevel(3);
    info.SetPlayerLevel(3);
  });
  w.Click("MainView/btnStart");
  w.Click("MainView/btnSkip");
  EXPECT_EQ(w.CountCalls("showRwAd(jump_video)"), 1);
  EXPECT_EQ(w.CountCalls("umengOnEvent(skip,3)"), 1) << "sent at the press";
  // A video closed early gives no skip: the level stays at 3 and the button can be pressed again.
  w.CloseVideo();
  EXPECT_EQ(Info().currLevel(), 3);
  w.ClearEvents();
  w.Click("MainView/btnSkip");
  w.CompleteVideo();
  // Both the level being played and the player's progress move on, and the new level waits on the
  // start page.
  EXPECT_EQ(Info().currLevel(), 4);
  EXPECT_EQ(Info().playerLevel(), 4);
  ASSERT_EQ(w.Events("level").size(), 1u);
  EXPECT_EQ(w.Events("level")[0]["level"], 4);
  ASSERT_TRUE(w.Showing("MainView"));
  EXPECT_EQ(w.Page("MainView", "start"), kStart);
  EXPECT_EQ(w.Text("MainView", "txtLevel"), "4");
}

TEST(MainViewTest, TheVibrationToggleShowsTheStoredSettingAndWritesOnlyWhenThePlayerTapsIt) {
  // 7 stands for a stored value that is neither on nor off. A tap writes only 0 or 1, so a stray
  // write while the window is built would show as a changed 7.
  for (int stored : {1, 0, 7}) {
    SCOPED_TRACE("stored " + std::to_string(stored));
    World w([&](MyGameInfo& info) {
      info.SetCurrLevel(2);
      info.SetIsVibrator(stored);
    });
    auto& toggle = *w.Obj("MainView", "btnVibrator").AsButton();
    const bool on = stored == 1;  // only 1 vibrates
    EXPECT_EQ(w.Page("MainView", "vibrator"), on ? 1 : 0) << "after launch the toggle shows the setting";
    EXPECT_EQ(toggle.IsSelected(), on) << "and looks it";
    EXPECT_EQ(Info().IsVibrator(), stored) << "building the window leaves the stored setting alone";
    w.Click("MainView/btnVibrator");
    // For a stored 7 the toggle begins off, so the first tap writes 1 and the second 0. The 7 does
    // not come back.
    EXPECT_EQ(Info().IsVibrator(), on ? 0 : 1);
    EXPECT_EQ(toggle.IsSelected(), !on);
    w.Click("MainView/btnVibrator");
    EXPECT_EQ(Info().IsVibrator(), on ? 1 : 0);
    EXPECT_EQ(toggle.IsSelected(), on);
  }
}

TEST(MainViewTest, TheShopButtonOpensAndClosesTheShopAndCountsTheFirstPressOfTheDay) {
  World w([](MyGameInfo& info) {
    info.SetCurrLevel(2);
    info.SetPlayerLevel(2);
  });
  if (!HasWindowClass("ShopView")) {
    try {
      w.Click("MainView/btnShop");
      // Reached when the click returns without an exception, which would mean that the button
      // asked for no window.
      ADD_FAILURE() << "the shop button must ask for ShopView";
    } catch (const UiException& e) {
      EXPECT_STREQ(e.what(), "不存在ShopView页面");
    }
    return;
  }
  w.Click("MainView/btnShop");
  EXPECT_TRUE(w.Showing("ShopView"));
  EXPECT_FALSE(w.Obj("MainView", "n17").Visible());
  w.Click("MainView/btnShop");
  EXPECT_FALSE(w.Showing("ShopView"));
  EXPECT_FALSE(w.Obj("MainView", "n17").Visible()) << "it comes back only with the next showing";
  // Both presses send skin_u, the opening and the closing one, while skin_p goes out for the first
  // press alone. The 2 in each is the player's level.
  EXPECT_EQ(w.CountCalls("umengOnEvent(skin_u,2)"), 2);
  EXPECT_EQ(w.CountCalls("umengOnEvent(skin_p,2)"), 1);
}

// The level manager, the store and the root outlive the main window: it listens to them only while
// it shows, once however often a showing begins, and nothing of it is left once it is gone.
TEST(MainViewTest, ListensWhileItShowsAndLeavesNothingBehindWhenTakenDown) {
  World w;
  ASSERT_TRUE(w.Showing("MainView"));
  auto& root = w.rt->ui();
  // Takes the number of listeners on each signal in a fixed order, so two snapshots can be
  // compared as whole vectors.
  auto counts = [&] {
    return std::vector<std::size_t>{Gm().OnWin.Count(), Gm().OnFail.Count(), Gm().OnLevelLoaded.Count(),
                                    Gm().handleControl->OnMove.Count(), Info().UpdataGolds.Count(),
                                    root.onWindowShown.Count(), root.onWindowHidden.Count()};
  };
  // Works on a copy, so the snapshot passed in stays usable. One less on every signal means that
  // the main window held exactly one subscription to each.
  auto oneLess = [](std::vector<std::size_t> v) {
    for (auto& n : v) n -= 1;
    return v;
  };
  // Other listeners may be on the same signals, so the checks compare with this snapshot and not
  // with fixed numbers.
  const auto showing = counts();
  UiManager::Instance().CloseWind("MainView");
  EXPECT_EQ(counts(), oneLess(showing)) << "hidden";
  UiManager::Instance().ShowWind("MainView");
  // The second call finds the window already showing and must not subscribe again.
  UiManager::Instance().ShowWind("MainView");
  EXPECT_EQ(counts(), showing) << "shown twice";
  // The window is destroyed without being hidden first, so its subscriptions have to end with the
  // object as well as on hiding.
  UiManager::ResetInstanceForTests();  // every window destroyed, the main one while it shows
  EXPECT_EQ(counts(), oneLess(showing)) << "destroyed";
}

// ---- win window

TEST(WinViewTest, TheTripleRewardNeedsACompletedVideoAndIsPaidOnce) {
  World w;
  w.WinBoard();
  w.Wait(kBar);
  ASSERT_TRUE(w.Showing("WinView"));
  // The triple button cannot be clicked until the win window's own bar has filled.
  w.Wait(kBar);
  w.Click("WinView/btnThree");
  EXPECT_EQ(w.CountCalls("showRwAd(gold_video)"), 1);
  w.CloseVideo();
  EXPECT_TRUE(w.Showing("WinView"));
  EXPECT_EQ(Info().Golds(), 0);
  w.ClearEvents();
  w.Click("WinView/btnThree");
  w.CompleteVideo();
  // 3 * 10 = 30 in all, not 10 + 30.
  EXPECT_EQ(Info().Golds(), 3 * mainflow::kLevelReward) << "three times the reward, in place of it";
  EXPECT_EQ(w.CountCalls("showIntAd(level_win)"), 0) << "no interstitial after a video";
  EXPECT_FALSE(w.Showing("WinView"));
  EXPECT_TRUE(w.Showing("MainView"));
  ASSERT_EQ(w.Events("level").size(), 1u);
  // A host that reports the completion again pays nothing more.
  w.CompleteVideo();
  EXPECT_EQ(Info().Golds(), 3 * mainflow::kLevelReward);
  EXPECT_EQ(w.Events("level").size(), 1u);
}

// The result window's gold is owed in the save from the win to the payment, so a run stopped on
// the window pays it at the next start (MyGameInfoTest.OnInitPaysTheRewardTheLastRunLeftUnpaidOnce).
TEST(WinViewTest, TheRewardIsOwedInTheSaveFromTheWinUntilTheResultWindowPaysIt) {
  {
    // The inner scope ends this World before the next one is built, as both work through the same
    // singletons.
    World w;
    w.WinBoard();
    EXPECT_EQ(Info().PendingReward(), 0) << "nothing is owed before the win is counted";
    // The win is counted when the key bar has filled, and the reward becomes owed at that same
    // moment.
    w.Wait(kBar);
    ASSERT_TRUE(w.Showing("WinView"));
    EXPECT_EQ(Info().PendingReward(), mainflow::kLevelReward);
    w.Wait(3.0f);
    w.Click("WinView/btnNo");
    EXPECT_EQ(Info().Golds(), mainflow::kLevelReward);
    EXPECT_EQ(Info().PendingReward(), 0);
  }
  World w([](MyGameInfo& info) {
    info.SetCurrLevel(10);
    info.SetPlayerLevel(10);
    // Gold for exactly one entry: buying leaves 0, so the total after collecting is the challenge
    // reward alone.
    info.SetGolds(mainflow::kChallengeCost);
  });
  w.BuyChallenge(mainflow::kStepChallenge);
  w.Click("MainView/btnStart");
  w.WinBoard();
  w.Wait(kBar);
  ASSERT_TRUE(w.Showing("ChallengeWinView"));
  EXPECT_EQ(Info().PendingReward(), mainflow::kChallengeReward);
  w.Click("ChallengeWinView/btnGet");
  EXPECT_EQ(Info().Golds(), mainflow::kChallengeReward);
  EXPECT_EQ(Info().PendingReward(), 0);
}

// ---- challenge list and result

TEST(ChallengeViewTest, LockedItemsNameTheirLevelAndAnOpenOneWaitsForEnoughGold) {
  World w([](MyGameInfo& info) {
    info.SetCurrLevel(2);
    // One gold short of the cost, the closest case that must still be refused.
    info.SetGolds(mainflow::kChallengeCost - 1);
    info.SetChallengeLevelState(3, 2);
  });
  w.Click("MainView/btnChallenge");
  auto* list = w.Obj("ChallengeView", "list").AsList();
  ASSERT_EQ(list->NumItems(), 14);
  for (int n = 1; n <= 14; ++n) {
    auto& item = ChallengeItem(w, n);
    // Challenge 3 was seeded as open and is checked separately after the loop.
    if (n == 3) continue;
    SCOPED_TRACE(n);
    EXPECT_TRUE(Shown(item, "groupLock"));
    // An item shows one state group at a time, so the other three have to be hidden.
    EXPECT_FALSE(Shown(item, "groupNot") || Shown(item, "groupWin") || Shown(item, "groupFail"));
    EXPECT_EQ(item.Child("txtLock").AsTextField()->Text(), "到达关卡" + std::to_string(10 * n));
    EXPECT_EQ(item.Child("txtType").AsTextField()->Text(), "挑战");
  }
  auto& open = ChallengeItem(w, 3);
  EXPECT_TRUE(Shown(open, "groupNot"));
  EXPECT_FALSE(Shown(open, "groupLock"));
  EXPECT_EQ(open.Child("txtType").AsTextField()->Text(), "步数");
  EXPECT_EQ(open.Child("txtCost").AsTextField()->Text(), std::to_string(mainflow::kChallengeCost));
  EXPECT_EQ(open.Child("txtAward2").AsTextField()->Text(), std::to_string(mainflow::kChallengeReward));

  // Position 2 is challenge 3. The click is refused with a hint: the list stays open, no challenge
  // starts and the gold is untouched.
  w.Click("ChallengeView/list/2/btnChallenge");
  EXPECT_TRUE(w.Showing("ChallengeView"));
  EXPECT_TRUE(w.Obj("ChallengeView", "txtHint").Visible());
  EXPECT_FALSE(Gm().IsChallengeLevel());
  EXPECT_EQ(Info().Golds(), mainflow::kChallengeCost - 1);
  // The hint goes away by itself after about 2 s.
  w.Wait(2.1f);
  EXPECT_FALSE(w.Obj("ChallengeView", "txtHint").Visible());
  w.Click("ChallengeView/btnClose");
  EXPECT_FALSE(w.Showing("ChallengeView"));
}

TEST(ChallengeViewTest, ShowingTheListThreeTimesThenOneClickStartsOnceForTheExactCost) {
  World w([](MyGameInfo& info) {
    info.SetCurrLevel(2);
    info.SetPlayerLevel(2);
    info.SetGolds(mainflow::kChallengeCost);
    info.SetChallengeLevelState(1, 2);
  });
  // With the showing inside BuyChallenge this makes three. A click handler added at each showing
  // would answer the one click three times.
  for (int i = 0; i < 2; ++i) {
    w.Click("MainView/btnChallenge");
    w.Click("ChallengeView/btnClose");
  }
  // Clears the reports of the two earlier showings, so the counts below belong to the third one
  // and the purchase.
  w.ClearEvents();
  w.BuyChallenge(1);
  EXPECT_EQ(Info().Golds(), 0) << "gold equal to the cost is enough";
  EXPECT_EQ(w.Events("level").size(), 1u);
  EXPECT_EQ(w.CountCalls("umengOnEvent(Challenge_u,2)"), 1) << "the list button, with the player's level";
  EXPECT_EQ(w.CountCalls("umengOnEvent(Challenge_u,1)"), 1) << "the start, with the challenge number";
}

TEST(ChallengeWinViewTest, TheResultCountsEveryWonChallenge) {
  World w([](MyGameInfo& info) {
    info.SetCurrLevel(2);
    info.SetGolds(mainflow::kChallengeCost);
    info.SetChallengeLevelState(1, 2);
    info.SetChallengeLevelState(5, 1);
    info.SetChallengeLevelState(9, 1);
    // A lost challenge must not count. Challenges 5 and 9 are won already and challenge 1 is won
    // below, which makes 3.
    info.SetChallengeLevelState(6, -1);
  });
  w.BuyChallenge(1);
  w.Click("MainView/btnStart");
  w.WinBoard();
  w.Wait(kBar);
  ASSERT_TRUE(w.Showing("ChallengeWinView"));
  EXPECT_EQ(w.Text("ChallengeWinView", "txtFinish"), "14项挑战中的3项");
  // One move cleared the board, so the score is 1 step.
  EXPECT_EQ(Info().ChallengeScore(1), "1");
}

}  // namespace
