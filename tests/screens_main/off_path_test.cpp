// The game off its main paths, played through the whole game as a restless player would: a
// restart in the middle of a move, a video answered twice or after its window closed, a tap on a
// window over the board, a skip in the second after a win, a shop closed during its draw, a save
// whose disk refuses half of a step.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "board/handle_point.h"
#include "board/rope_handle_control.h"
#include "game/camera_manager.h"
#include "game/my_game_manager.h"
#include "platform/engine/log.h"
#include "platform/gui/root.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "player/my_game_info.h"
#include "tests/screens_main/main_flow_world.h"
#include "ui/box_view.h"
#include "ui/ui_manager.h"

namespace {

using mainflow::World;

MyGameInfo& Info() { return MyGameInfo::Instance(); }
MyGameManager& Gm() { return MyGameManager::Instance(); }
RopeHandleControl& Hc() { return *Gm().handleControl; }

constexpr int kStartPage = 1;
constexpr float kBar = 1.05f;  // the key bar's 1 s fill after a win, and a frame or two

// The shop's gold video (800 gold) asked for from the start page; 5 gold before it.
void OnLevel2With5Gold(MyGameInfo& info) {
  info.SetCurrLevel(2);
  info.SetGolds(5);
}
void AskForTheShopsGoldVideo(World& w) {
  w.Click("MainView/btnShop");
  w.Click("ShopView/btnVideo");
}

// A player on level 3 with both challenges open and gold for them.
void OnLevel3(MyGameInfo& info) {
  info.SetCurrLevel(3);
  info.SetPlayerLevel(3);
  info.SetGolds(50);
  info.SetChallengeLevelState(mainflow::kStepChallenge, 2);
  info.SetChallengeLevelState(mainflow::kTimeChallenge, 2);
}

void StartIfOnStartPage(World& w) {
  if (w.Page("MainView", "start") == kStartPage) w.Click("MainView/btnStart");
}

// What a load leaves on the board: which end each point records, the lifted end, a running end
// animation, and where the ends are (to the millimetre).
struct BoardState {
  std::vector<int> recorded;  // per point: the rope id of the end it records, or -1
  bool lifted = false;
  bool animating = false;
  std::vector<long> ends;  // x, y, z of each end in millimetres
  bool operator==(const BoardState&) const = default;
};

std::ostream& operator<<(std::ostream& os, const BoardState& s) {
  os << "records";
  for (int r : s.recorded) os << " " << r;
  return os << (s.lifted ? ", an end lifted" : "") << (s.animating ? ", an end moving" : "");
}

BoardState Board() {
  BoardState s;
  for (auto* p : Hc().points) {
    plat::GameObject* end = p->GetComponent<HandlePoint>()->handle;
    int id = -1;
    for (std::size_t k = 0; k < Hc().ends.size(); ++k)
      if (Hc().ends[k] == end) id = static_cast<int>(k);
    s.recorded.push_back(id);
  }
  s.lifted = Hc().LiftedEnd() != nullptr;
  s.animating = Hc().IsAnimating();
  for (auto* e : Hc().ends) {
    if (!e->ActiveSelf()) continue;
    glm::vec3 p = e->transform().Position();
    for (float c : {p.x, p.y, p.z}) s.ends.push_back(std::lround(c * 1000.0f));
  }
  return s;
}

int Lifts(World& w) { return static_cast<int>(w.Events("lift").size()); }

// ---- 1. every load drops a lifted end

struct LoadCase {
  const char* name;
  std::function<void(World&)> enter;  // from level 3's start page to a board that takes moves
  std::function<void(World&)> load;   // with an end lifted: whatever loads the next board
};

TEST(LevelLoadTest, EveryLoadDropsALiftedEndAndLeavesTheBoardOfAFreshLoad) {
  auto normal = [](World& w) { w.Click("MainView/btnStart"); };
  auto timeChallenge = [](World& w) {
    w.BuyChallenge(mainflow::kTimeChallenge);
    w.Click("MainView/btnStart");
  };
  auto loseOnTime = [](World& w) {
    w.Wait(mainflow::kChallengeTime + 0.5f);
    ASSERT_TRUE(w.Showing("FailView"));
  };
  const LoadCase cases[] = {
      {"restart", normal, [](World& w) { w.Click("MainView/btnRestart"); }},
      {"skip",
       normal,
       [](World& w) {
         w.Click("MainView/btnSkip");
         w.CompleteVideo();
       }},
      {"a challenge from the list (an end lifted on the start page)", [](World&) {},
       [](World& w) { w.BuyChallenge(mainflow::kStepChallenge); }},
      {"restart a challenge", timeChallenge, [](World& w) { w.Click("MainView/btnRestart"); }},
      {"retry a lost challenge",
       timeChallenge,
       [&](World& w) {
         loseOnTime(w);
         w.Click("FailView/btnRestart");
         w.CompleteVideo();
       }},
      {"continue after a lost challenge",
       timeChallenge,
       [&](World& w) {
         loseOnTime(w);
         w.Click("FailView/btnGoOn");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World w(OnLevel3);
    const BoardState fresh = Board();  // level 3 as start-up loaded it
    ASSERT_FALSE(fresh.lifted);
    c.enter(w);
    w.Driver().TapPoint(2);
    ASSERT_TRUE(Hc().LiftedEnd()) << "the free end is lifted";
    const std::size_t loads = w.Events("level").size();
    c.load(w);
    ASSERT_EQ(w.Events("level").size(), loads + 1);
    EXPECT_EQ(Board(), fresh);

    // The next taps are those of a fresh board: a free point does nothing, an end lifts.
    StartIfOnStartPage(w);
    w.ClearEvents();
    w.Driver().TapPoint(5);
    EXPECT_TRUE(w.Events("landing").empty()) << "an end nobody lifted landed";
    EXPECT_EQ(Lifts(w), 0);
    w.Driver().TapPoint(3);
    EXPECT_EQ(Lifts(w), 1) << "the end on point 3 must lift";
    w.Driver().TapPoint(3);
    EXPECT_EQ(w.Events("landing").size(), 1u);
    EXPECT_EQ(Board(), fresh);
  }
}

// ---- 4. the routing after a win belongs to the board that was won

TEST(WinRoutingTest, ARestartOrSkipInTheSecondAfterAWinCancelsTheWinsRouting) {
  {
    SCOPED_TRACE("restart");
    World w(OnLevel3);
    w.Click("MainView/btnStart");
    w.WinBoard();
    w.Frames(20);
    w.Click("MainView/btnRestart");
    w.Wait(2 * kBar);
    EXPECT_FALSE(w.Showing("WinView")) << "no win window over the restarted board";
    EXPECT_TRUE(w.Showing("MainView"));
    EXPECT_EQ(Info().currLevel(), 3);
    EXPECT_EQ(Info().playerLevel(), 3);
    EXPECT_EQ(Info().KeyProgress(), 0) << "a win that was given up counts nothing";
    // The restarted board is won and counted as usual.
    w.WinBoard();
    w.Wait(kBar);
    EXPECT_TRUE(w.Showing("WinView"));
    EXPECT_EQ(Info().currLevel(), 4);
    EXPECT_EQ(Info().KeyProgress(), mainflow::kLevelReward);
  }
  {
    SCOPED_TRACE("skip");
    World w(OnLevel3);
    w.Click("MainView/btnStart");
    w.WinBoard();
    w.Frames(20);
    w.Click("MainView/btnSkip");
    w.CompleteVideo();
    EXPECT_EQ(Info().currLevel(), 4);
    w.Wait(2 * kBar);
    EXPECT_EQ(Info().currLevel(), 4) << "one level forward, not two";
    EXPECT_EQ(Info().playerLevel(), 4);
    EXPECT_FALSE(w.Showing("WinView"));
    EXPECT_TRUE(w.Showing("MainView"));
    EXPECT_EQ(w.Text("MainView", "txtLevel"), "4");
  }
  {
    SCOPED_TRACE("restart a won time challenge");
    World w(OnLevel3);
    w.BuyChallenge(mainflow::kTimeChallenge);
    w.Click("MainView/btnStart");
    w.Wait(3.0f);
    w.WinBoard();
    w.Frames(20);
    w.Click("MainView/btnRestart");
    w.Wait(2 * kBar);
    EXPECT_FALSE(w.Showing("ChallengeWinView"));
    EXPECT_TRUE(Gm().IsChallengeLevel()) << "the restart reloaded the challenge";
    EXPECT_EQ(Info().GetChallengeLevelState(mainflow::kTimeChallenge), 2);
    EXPECT_FALSE(plat::PrefStore::Current().HasKey("challengeScore2")) << "no score for an attempt given up";
  }
}

TEST(WinRoutingTest, AShopOpenedInTheSecondAfterAWinClosesWhenTheWinIsRouted) {
  World w(OnLevel3);  // the start page takes moves and offers the shop
  const glm::vec3 play = plat::Camera::Main()->transform().Position();
  w.WinBoard();
  w.Click("MainView/btnShop");
  ASSERT_TRUE(w.Showing("ShopView"));
  w.Wait(kBar);
  ASSERT_TRUE(w.Showing("WinView"));
  EXPECT_FALSE(w.Showing("ShopView"));
  EXPECT_EQ(plat::Camera::Main()->transform().Position(), play);
  w.Wait(3.1f);
  w.Click("WinView/btnNo");
  ASSERT_TRUE(w.Showing("MainView"));
  EXPECT_FALSE(Hc().isMoving);
  EXPECT_EQ(Info().currLevel(), 4);
}

// The start page also offers the challenge list. Left open under the result window, it stayed
// open under the main window after the collect, with its close button behind the level card.
TEST(WinRoutingTest, AChallengeListOpenedInTheSecondAfterAWinClosesWhenTheWinIsRouted) {
  struct Case {
    const char* what;
    bool challenge;  // a step challenge, which takes moves on its start page too
    const char* result;
    const char* collect;
  };
  const Case cases[] = {
      {"a normal level", false, "WinView", "WinView/btnNo"},
      {"a step challenge", true, "ChallengeWinView", "ChallengeWinView/btnGet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w(OnLevel3);
    if (c.challenge) w.BuyChallenge(mainflow::kStepChallenge);
    ASSERT_EQ(w.Page("MainView", "start"), kStartPage);
    w.WinBoard();
    w.Click("MainView/btnChallenge");
    ASSERT_TRUE(w.Showing("ChallengeView"));
    w.Wait(kBar);
    ASSERT_TRUE(w.Showing(c.result));
    EXPECT_FALSE(w.Showing("ChallengeView"));
    w.Wait(3.1f);
    w.Click(c.collect);
    ASSERT_TRUE(w.Showing("MainView"));
    EXPECT_FALSE(w.Showing("ChallengeView"));
    EXPECT_EQ(Info().currLevel(), c.challenge ? 3 : 4);
  }
}

// A step challenge takes moves on its start page, where the shop and the challenge list are
// offered: one opened while the last step is judged closes with the fail window's arrival.
TEST(WinRoutingTest, AWindowOpenedWhileTheLastStepIsJudgedClosesWhenTheFailWindowOpens) {
  for (const char* offered : {"ShopView", "ChallengeView"}) {
    SCOPED_TRACE(offered);
    World w(OnLevel3);
    const glm::vec3 play = plat::Camera::Main()->transform().Position();
    w.BuyChallenge(mainflow::kStepChallenge);
    ASSERT_EQ(w.Page("MainView", "start"), kStartPage);
    int at = 2;
    for (int i = 0; i < mainflow::kChallengeSteps; ++i) {
      const int to = at == 1 ? 0 : 1;
      w.Move(at, to);
      at = to;
    }
    w.Click(std::string("MainView/") + (std::string(offered) == "ShopView" ? "btnShop" : "btnChallenge"));
    ASSERT_TRUE(w.Showing(offered));
    w.Wait(0.3f);
    ASSERT_TRUE(w.Showing("FailView"));
    EXPECT_FALSE(w.Showing(offered));
    EXPECT_EQ(plat::Camera::Main()->transform().Position(), play);
    w.Click("FailView/btnGoOn");
    ASSERT_TRUE(w.Showing("MainView"));
    EXPECT_FALSE(w.Showing(offered));
    EXPECT_FALSE(Hc().isMoving);
  }
}

// ---- 5. one request, one reward

TEST(VideoRewardTest, ACompletionReportedTwiceRewardsOnce) {
  {
    SCOPED_TRACE("the shop's gold video");
    World w(OnLevel2With5Gold);
    AskForTheShopsGoldVideo(w);
    w.CompleteVideo();
    w.CompleteVideo();
    EXPECT_EQ(Info().Golds(), 805);
  }
  {
    SCOPED_TRACE("skip");
    World w(OnLevel3);
    w.Click("MainView/btnStart");
    w.Click("MainView/btnSkip");
    plat::ScopedLogCapture log;
    w.CompleteVideo();
    w.CompleteVideo();
    EXPECT_EQ(Info().currLevel(), 4);
    EXPECT_EQ(Info().playerLevel(), 4);
    EXPECT_TRUE(log.Contains("completed again")) << log.Text();
  }
  {
    SCOPED_TRACE("the chest's key video");
    World w;
    Info().SetKeys(0);
    UiManager::Instance().ShowWind("BoxView");
    auto& box = static_cast<BoxView&>(w.Window("BoxView"));
    const int n = box.CurBoxId() == 0 ? 2 : 1;  // a gold chest
    w.Click("BoxView/btn" + std::to_string(n));
    w.CompleteVideo();
    const int golds = Info().Golds();
    ASSERT_EQ(box.OpenNum(), 1);
    w.CompleteVideo();
    EXPECT_EQ(Info().keys(), 0) << "no second key";
    EXPECT_EQ(box.OpenNum(), 1);
    EXPECT_EQ(Info().Golds(), golds);
  }
  {
    SCOPED_TRACE("the chest's double video");
    World w;
    Info().SetKeys(1);
    UiManager::Instance().ShowWind("BoxView");
    auto& box = static_cast<BoxView&>(w.Window("BoxView"));
    w.Click("BoxView/btn" + std::to_string(box.CurBoxId() == 0 ? 2 : 1));
    const int golds = Info().Golds();
    ASSERT_GT(box.AllGolds(), 0);
    box.OnDouble();
    w.CompleteVideo();
    w.CompleteVideo();
    EXPECT_EQ(Info().Golds(), golds + box.AllGolds());
    EXPECT_TRUE(w.Showing("WinView"));
  }
}

TEST(VideoRewardTest, ACompletionForAClosedWindowIsLoggedAndIgnored) {
  World w(OnLevel2With5Gold);
  AskForTheShopsGoldVideo(w);
  w.Click("ShopView/btnClose");
  plat::ScopedLogCapture log;
  w.CompleteVideo();
  EXPECT_EQ(Info().Golds(), 5);
  EXPECT_TRUE(log.Contains("ShopView: the gold video arrived after its window closed; ignored")) << log.Text();
  // Opened again, the shop's own video pays.
  AskForTheShopsGoldVideo(w);
  w.CompleteVideo();
  EXPECT_EQ(Info().Golds(), 805);
}

// ---- 3. a draw that ends after the shop closed

TEST(ShopDrawTest, ADrawEndingAfterTheShopClosedLeavesTheCameraAndTheBoardAlone) {
  for (bool restart : {false, true}) {
    SCOPED_TRACE(restart ? "closed, then restarted" : "closed");
    World w([](MyGameInfo& info) {
      info.SetCurrLevel(2);
      info.SetGolds(2000);
    });
    const glm::vec3 play = plat::Camera::Main()->transform().Position();
    w.Click("MainView/btnShop");
    w.Click("ShopView/btnUnlock");
    w.Click("ShopView/btnClose");
    if (restart) {
      w.Click("MainView/btnStart");
      w.Click("MainView/btnRestart");
    }
    w.Wait(4.0f);  // the draw's turns are over
    EXPECT_EQ(plat::Camera::Main()->transform().Position(), play);
    EXPECT_FALSE(Hc().isMoving) << "rope input is not blocked";
    EXPECT_EQ(Info().Golds(), 0);
    const int winner = Info().currSkin();
    EXPECT_GE(winner, 1) << "the draw that was paid for is put on";
    EXPECT_TRUE(Info().HaveSkin(std::to_string(winner)));
    StartIfOnStartPage(w);
    w.ClearEvents();
    w.Driver().TapPoint(2);
    EXPECT_EQ(Lifts(w), 1);
  }
}

// ---- 6. presses over windows, and a time challenge's board before its clock

TEST(BoardInputTest, APressOnAWindowIsNotABoardPress) {
  const struct {
    const char* name;
    std::function<void(World&)> open;
  } cases[] = {
      {"the challenge list", [](World& w) { w.Click("MainView/btnChallenge"); }},
      {"the exit dialog", [](World& w) { w.Driver().RunText("key back\n", "test"); }},
  };
  for (const auto& c : cases) {
    for (bool lifted : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (lifted ? ", an end lifted" : ""));
      World w(OnLevel3);
      if (lifted) w.Driver().TapPoint(3);  // the start page of a normal level takes moves
      c.open(w);
      auto& root = plat::gui::Root::Current();
      for (int k : {2, 5})
        ASSERT_NE(root.HitTest(root.ScreenToRoot(w.Driver().PointScreen(k))), nullptr) << "the window covers point " << k;
      w.ClearEvents();
      w.Driver().TapPoint(2);  // the free end
      w.Driver().TapPoint(5);  // a free point
      EXPECT_EQ(Lifts(w), 0);
      EXPECT_TRUE(w.Events("landing").empty());
      EXPECT_TRUE(w.Events("move").empty());
      EXPECT_EQ(Hc().LiftedEnd() != nullptr, lifted) << "a lifted end waits for a tap on the board";
    }
  }
}

TEST(BoardInputTest, ATimeChallengeTakesMovesOnlyWhileItsClockRuns) {
  World w(OnLevel3);
  w.BuyChallenge(mainflow::kTimeChallenge);
  w.ClearEvents();
  w.Driver().TapPoint(2);
  w.Driver().TapPoint(5);
  EXPECT_EQ(Lifts(w), 0) << "on its start page the board waits for the clock";
  EXPECT_TRUE(w.Events("win").empty());
  w.Click("MainView/btnStart");
  w.Driver().TapPoint(2);
  EXPECT_EQ(Lifts(w), 1);
  // A restart puts the board back on the start page, and it waits again.
  w.Click("MainView/btnRestart");
  w.ClearEvents();
  w.Driver().TapPoint(2);
  EXPECT_EQ(Lifts(w), 0);
}

// Chosen from the play page of a running challenge, a time
// challenge still opens on its start page: without it there is no start tap, no clock and no
// move. The clock of the challenge left behind stops with it.
TEST(BoardInputTest, ATimeChallengeChosenDuringAChallengeStartsOnItsStartPage) {
  World w([](MyGameInfo& info) {
    OnLevel3(info);
    info.SetGolds(5000);  // two challenges in a row
  });
  w.BuyChallenge(mainflow::kTimeChallenge);
  w.Click("MainView/btnStart");
  w.Wait(5.0f);
  ASSERT_NE(w.Page("MainView", "start"), kStartPage);
  // The list opened over the play page, however the player got there.
  UiManager::Instance().ShowWind("ChallengeView");
  w.Click("ChallengeView/list/" + std::to_string(mainflow::kTimeChallenge - 1) + "/btnChallenge");
  EXPECT_EQ(w.Page("MainView", "start"), kStartPage);
  w.Wait(mainflow::kChallengeTime - 2.0f);
  EXPECT_FALSE(w.Showing("FailView")) << "the earlier clock was stopped";
  w.Click("MainView/btnStart");
  w.ClearEvents();
  w.Driver().TapPoint(2);
  EXPECT_EQ(Lifts(w), 1) << "the new clock runs, so the board takes moves";
}

// ---- 8. the clock under a dialog

// The no-ads notice is the host's, and may come at any moment of play: it covers the board as the
// exit question does.
TEST(BoardInputTest, ADialogStopsATimeChallengesClock) {
  struct Case {
    const char* open;  // a script line
    const char* dialog;
    const char* dismiss;
  };
  const Case cases[] = {
      {"key back\n", "ExitView", "ExitView/btnNo"},
      {"host AdNoAdCallback\nframes 1\n", "NoADView", "NoADView/btnSure"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    World w(OnLevel3);
    w.BuyChallenge(mainflow::kTimeChallenge);
    w.Click("MainView/btnStart");
    w.Wait(5.0f);
    EXPECT_EQ(w.Text("MainView", "txtTime"), "00:15");
    w.Driver().RunText(c.open, "test");
    ASSERT_TRUE(w.Showing(c.dialog));
    w.Wait(mainflow::kChallengeTime);
    EXPECT_FALSE(w.Showing("FailView")) << "the challenge is not lost behind the dialog";
    EXPECT_EQ(w.Text("MainView", "txtTime"), "00:15");
    w.Click(c.dismiss);
    w.Wait(3.0f);
    EXPECT_EQ(w.Text("MainView", "txtTime"), "00:12");
    w.ClearEvents();
    w.Driver().TapPoint(2);
    EXPECT_EQ(Lifts(w), 1) << "the board takes moves again";
  }
}

// Both dialogs up, one answered: the clock waits for the other.
TEST(BoardInputTest, TheClockWaitsUntilTheLastDialogIsAnswered) {
  World w(OnLevel3);
  w.BuyChallenge(mainflow::kTimeChallenge);
  w.Click("MainView/btnStart");
  w.Wait(5.0f);
  w.Driver().RunText("key back\nhost AdNoAdCallback\nframes 1\n", "test");
  ASSERT_TRUE(w.Showing("ExitView"));
  ASSERT_TRUE(w.Showing("NoADView"));
  w.Click("NoADView/btnSure");
  w.Wait(3.0f);
  EXPECT_EQ(w.Text("MainView", "txtTime"), "00:15") << "the exit question is still up";
  w.Click("ExitView/btnNo");
  w.Wait(3.0f);
  EXPECT_EQ(w.Text("MainView", "txtTime"), "00:12");
}

// ---- 7. a win is one step of the store

// A trigger, as another program could add, makes the disk refuse one key: what the disk keeps is
// what a kill at that write would have left.
void RefuseKey(const std::string& key) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(plat::PrefStore::Current().Path().c_str(), &db), SQLITE_OK);
  for (const char* op : {"INSERT", "UPDATE"}) {
    std::string sql = std::string("CREATE TRIGGER refuse_") + op + " BEFORE " + op + " ON prefs WHEN NEW.key = '" + key +
                      "' BEGIN SELECT RAISE(ABORT, 'refused'); END;";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  }
  sqlite3_close(db);
}

int OnDisk(const char* key, int fallback) {
  plat::PrefStore reread(std::filesystem::path(plat::PrefStore::Current().Path()).parent_path().string());
  return reread.GetInt(key, fallback);
}

TEST(ProgressStepTest, AWinIsOnDiskWholeOrNotAtAll) {
  for (const char* refused : {"keyPro", "boxPro", "currLevel", "playerLevel", "challengeLevelState1"}) {
    SCOPED_TRACE(std::string("the disk refuses ") + refused);
    World w([](MyGameInfo& info) {
      info.SetCurrLevel(9);
      info.SetPlayerLevel(9);
      info.SetKeyProgress(80);  // every level of the test board adds 10 to both bars
      info.SetBoxProgress(80);
    });
    w.Click("MainView/btnStart");
    RefuseKey(refused);
    plat::ScopedLogCapture log;
    w.WinBoard();
    w.Wait(kBar);
    const int curr = OnDisk("currLevel", 1), player = OnDisk("playerLevel", 1);
    EXPECT_EQ(curr, player);
    EXPECT_EQ(OnDisk("keyPro", 0), 10 * (curr - 1));
    EXPECT_EQ(OnDisk("boxPro", 0), 10 * (curr - 1));
    if (player >= 10) {
      EXPECT_EQ(OnDisk("challengeLevelState1", 0), 2);
    }
    EXPECT_TRUE(log.Contains("none of them were kept")) << log.Text();
  }
}

// ---- 9. a dialog stays above the screens the game opens under it

// The showing window on top, the one a player sees whole and presses first.
std::string TopWindow() {
  const auto& windows = plat::gui::Root::Current().Windows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    if ((*it)->IsShowing()) return (*it)->Name();
  return "";
}

// The exit question or the no-ads notice is up when the game opens a screen by itself: the win
// routed in the bar's second, the main window after a collect or a late skip video. Opened over
// the dialog, the main window hid the dialog's title behind its level card and showed its start
// button across the dialog.
TEST(DialogTest, ADialogStaysAboveTheScreensTheGameOpensUnderIt) {
  struct Case {
    const char* what;
    std::function<void(World&)> meanwhile;  // ends with the dialog up, after the game opened screens
    const char* dialog;
    const char* dismiss;
    const char* beneath;  // on top once the dialog is answered
  };
  const Case cases[] = {
      {"the back key in the bar's second after a win",
       [](World& w) {
         StartIfOnStartPage(w);
         w.WinBoard();
         w.Driver().RunText("key back\n", "test");
         w.Wait(kBar);
       },
       "ExitView", "ExitView/btnNo", "WinView"},
      {"the host's no-ads notice on the win window, then the collect",
       [](World& w) {
         StartIfOnStartPage(w);
         w.WinBoard();
         w.Wait(kBar);
         w.Driver().RunText("host AdNoAdCallback\n", "test");
         w.Wait(3.1f);  // the plain collect appears
         w.Click("WinView/btnNo");
       },
       "NoADView", "NoADView/btnSure", "MainView"},
      {"the back key while the skip video plays",
       [](World& w) {
         StartIfOnStartPage(w);
         w.Click("MainView/btnSkip");
         w.Driver().RunText("key back\n", "test");
         w.Frames(2);
         w.CompleteVideo();
         w.Frames(2);
       },
       "ExitView", "ExitView/btnNo", "MainView"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w(OnLevel3);
    c.meanwhile(w);
    ASSERT_TRUE(w.Showing(c.dialog));
    EXPECT_EQ(TopWindow(), c.dialog);
    w.Click(c.dismiss);
    EXPECT_FALSE(w.Showing(c.dialog));
    EXPECT_EQ(TopWindow(), c.beneath);
  }
}

}  // namespace
