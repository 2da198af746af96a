// The screens part of the autoplay: what a player taps between boards.
#include "app/autoplay.h"

#include <functional>

#include <nlohmann/json.hpp>

#include "board/handle_point.h"
#include "board/rope_handle_control.h"
#include "rules/level_rows.h"
#include "game/my_game_manager.h"
#include "platform/gui/gobject.h"
#include "platform/scene/game_object.h"
#include "player/my_game_info.h"
#include "ui/main_view.h"
#include "ui/ui_manager.h"
#include "ui/win_view.h"

namespace snarlix_app {

using nlohmann::json;

namespace {

constexpr int kChallenges = 14;
constexpr float kReactionTime = 0.2f;  // between seeing a button and tapping it
constexpr float kLongestWait = 30.0f;  // no screen keeps a player waiting longer for its next button

bool Open(const std::string& window) { return UiManager::Instance().IsOpenWindow(window); }

// The button can be pressed now: shown, touchable and not faded out.
bool Ready(const std::string& window, const std::string& button) {
  UiBase* w = UiManager::Instance().GetWindow(window);
  if (!w || !w->IsShowing()) return false;
  auto it = w->UiObjs.find(button);
  if (it == w->UiObjs.end() || !it->second) return false;
  for (const plat::gui::GObject* o = it->second; o && o != w; o = o->Parent())
    if (!o->IsShown() || !o->Touchable() || o->EffectiveAlpha() <= 0) return false;
  return true;
}

bool OnStartPage() {
  auto* mv = dynamic_cast<MainView*>(UiManager::Instance().GetWindow("MainView"));
  return mv && mv->IsShowing() && mv->Ctrl("start").SelectedIndex() == 1;
}

// The level manager has a board in play: ropes on it and input open.
bool BoardInPlay() {
  MyGameManager& gm = MyGameManager::Instance();
  return gm.handleControl && !gm.currRopes.empty() && !gm.handleControl->isMoving;
}

class Player {
 public:
  Player(const AutoplayDef& def, ScriptDriver& driver) : def_(def), driver_(driver) {}

  int Run();

 private:
  enum class Screen { Board, Waiting, Gone };
  // One look at the screens and at most one tap; Board once a board can be played.
  Screen Act();
  bool ReachBoard();
  bool WaitFor(const std::function<bool()>& done, float seconds);
  bool Tap(const std::string& window, const std::string& button);
  // Taps the button if it is ready; either way the screen is not a board yet.
  Screen TapAndWait(const std::string& window, const std::string& button) {
    Tap(window, button);
    return Screen::Waiting;
  }
  int ChallengeToEnter() const;
  void PlayBoard();
  void LeaveUnfinishedBoard(bool challenge);
  void Emit(json j) {
    j["autoplay"] = true;
    driver_.Emit(j.dump());
  }

  const AutoplayDef& def_;
  ScriptDriver& driver_;
  int played_ = 0, won_ = 0, challengesPlayed_ = 0, challengesWon_ = 0, putBacks_ = 0;
  int rewards_ = 0, spent_ = 0;
  int challengeWanted_ = 0;  // the challenge the open list is for, 0 for none
  bool allWon_ = true;
};

bool Player::Tap(const std::string& window, const std::string& button) {
  if (!Ready(window, button)) return false;
  if (!driver_.Click(window + "/" + button)) return false;
  driver_.Wait(kReactionTime);
  return true;
}

bool Player::WaitFor(const std::function<bool()>& done, float seconds) {
  for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) {
    if (driver_.QuitRequested()) return false;
    driver_.Frames(1);
  }
  return done();
}

int Player::ChallengeToEnter() const {
  if (!def_.challenges) return 0;
  MyGameInfo& info = MyGameInfo::Instance();
  for (int n = 1; n <= kChallenges; ++n) {
    if (info.GetChallengeLevelState(n) != 2) continue;
    auto row = info.GetChallengeLevelsConfig(n);
    if (row && info.Golds() >= row->cost()) return n;
  }
  return 0;
}

Player::Screen Player::Act() {
  if (driver_.QuitRequested()) return Screen::Gone;
  // Dialogs that can come up over anything first, then the result windows top down.
  if (Open("ExitView")) return TapAndWait("ExitView", "btnNo");
  if (Open("NoADView")) return TapAndWait("NoADView", "btnSure");
  if (Open("GiftView")) return TapAndWait("GiftView", "btnNo");
  if (Open("BoxView")) return TapAndWait("BoxView", "btnClose");
  if (Open("WinView")) {
    auto* win = dynamic_cast<WinView*>(UiManager::Instance().GetWindow("WinView"));
    const int reward = win ? win->golds : 0;
    if (Tap("WinView", "btnNo")) rewards_ += reward;
    return Screen::Waiting;
  }
  if (Open("ChallengeWinView")) {
    auto row = MyGameManager::Instance().challengeLevelConfig;
    if (Tap("ChallengeWinView", "btnGet") && row) rewards_ += row->newresult();
    return Screen::Waiting;
  }
  if (Open("FailView")) return TapAndWait("FailView", "btnGoOn");
  if (Open("ChallengeView")) {
    if (challengeWanted_ > 0) {
      const int n = challengeWanted_;
      auto row = MyGameInfo::Instance().GetChallengeLevelsConfig(n);
      const int goldBefore = MyGameInfo::Instance().Golds();
      if (driver_.Click("ChallengeView/list/" + std::to_string(n - 1) + "/btnChallenge")) {
        driver_.Wait(kReactionTime);
        if (row && MyGameInfo::Instance().Golds() == goldBefore - row->cost()) spent_ += row->cost();
      }
      challengeWanted_ = 0;
      return Screen::Waiting;
    }
    return TapAndWait("ChallengeView", "btnClose");
  }
  if (!Open("MainView")) return Screen::Waiting;
  if (OnStartPage()) {
    if (!MyGameManager::Instance().isChallengeLevel) {
      if (int n = ChallengeToEnter(); n > 0 && Ready("MainView", "btnChallenge")) {
        challengeWanted_ = n;
        return TapAndWait("MainView", "btnChallenge");
      }
    }
    return TapAndWait("MainView", "btnStart");
  }
  return BoardInPlay() ? Screen::Board : Screen::Waiting;
}

bool Player::ReachBoard() {
  for (int i = 0; i < static_cast<int>(kLongestWait * 60); ++i) {
    Screen s = Act();
    if (s == Screen::Board) return true;
    if (s == Screen::Gone) return false;
    driver_.Frames(1);
  }
  return false;
}

// A board that did not clear: a player gives a challenge up (out of time or out of steps, the
// fail window follows) and skips a normal level with the skip button.
void Player::LeaveUnfinishedBoard(bool challenge) {
  MyGameManager& gm = MyGameManager::Instance();
  if (challenge) {
    for (int i = 0; i < 200 && !Open("FailView") && !driver_.QuitRequested(); ++i) {
      // Moves between free points use up the steps; the clock of a time limit runs meanwhile.
      RopeHandleControl* hc = gm.handleControl;
      int from = -1, to = -1;
      for (std::size_t p = 0; hc && p < hc->points.size(); ++p) {
        auto* hp = hc->points[p]->GetComponent<HandlePoint>();
        if (hp && hp->handle && from < 0) from = static_cast<int>(p);
        if (hp && !hp->handle && to < 0) to = static_cast<int>(p);
      }
      if (from >= 0 && to >= 0 && gm.challengeLevelConfig && gm.challengeLevelConfig->challengeType() == 1) {
        driver_.TapPoint(from);
        driver_.TapPoint(to);
      }
      driver_.Wait(0.5f);
    }
    return;
  }
  Tap("MainView", "btnSkip");
}

void Player::PlayBoard() {
  MyGameManager& gm = MyGameManager::Instance();
  const bool challenge = gm.isChallengeLevel;
  const int level = challenge ? (gm.challengeLevelConfig ? gm.challengeLevelConfig->level() : 0)
                              : (gm.levelConfig ? gm.levelConfig->level() : 0);
  int moves = 0, putBacks = 0;
  std::string result = PlayLoadedBoard(driver_, moves, putBacks, def_.putBacks);
  putBacks_ += putBacks;
  Emit({{"level", level}, {"challenge", challenge}, {"result", result}, {"moves", moves}, {"putbacks", putBacks}});
  const bool win = result == "win";
  allWon_ = allWon_ && win;
  if (challenge) {
    ++challengesPlayed_;
    challengesWon_ += win ? 1 : 0;
  } else {
    ++played_;
    won_ += win ? 1 : 0;
  }
  if (win) {
    // The game routes the win once the key bar has filled: the main screen makes way for the
    // next window.
    WaitFor([] { return !Open("MainView"); }, 5.0f);
  } else {
    LeaveUnfinishedBoard(challenge);
  }
}

int Player::Run() {
  // Right after the scene loads, start-up has not run yet: its first frame loads the level.
  driver_.StartUp();
  if (!driver_.HasUi()) {
    Emit({{"error", "the autoplay plays through the screens; this run has none"}});
    allWon_ = false;
  }
  while (driver_.HasUi() && played_ < def_.levels) {
    if (!ReachBoard()) {
      Emit({{"error", driver_.QuitRequested() ? "the game quit" : "no board to play came up"}});
      allWon_ = false;
      break;
    }
    PlayBoard();
  }
  MyGameInfo& info = MyGameInfo::Instance();
  Emit({{"summary", true}, {"played", played_}, {"won", won_}, {"challenges_played", challengesPlayed_},
        {"challenges_won", challengesWon_}, {"putbacks", putBacks_}, {"rewards", rewards_}, {"spent", spent_},
        {"gold", info.Golds()}, {"currLevel", info.currLevel()}, {"playerLevel", info.playerLevel()}});
  return allWon_ && played_ == def_.levels ? 0 : 1;
}

}  // namespace

int RunAutoplay(const AutoplayDef& def, const DriverHooks& hooks) {
  ScriptDriver driver(hooks);
  return RunAutoplay(def, driver);
}

int RunAutoplay(const AutoplayDef& def, ScriptDriver& driver) {
  Player player(def, driver);
  return player.Run();
}

}  // namespace snarlix_app
