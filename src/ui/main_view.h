// The window that stays on screen while the board is played: a start page with the level path,
// the shop and challenge buttons, and a play page with the key bar, restart and skip buttons, the
// combo banner and the challenge counter. While it is showing it listens to the level manager,
// the handle controller and the gold counter of the progress store, and it decides which window
// follows a won or lost level. Every level ends by taking it off the screen; the level flow
// re-opens it, so OnShown is where the HUD is reset.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rules/level_rows.h"
#include "platform/engine/event.h"
#include "platform/tween/tween.h"
#include "ui/start_page_layout.h"
#include "ui/ui_base.h"

class MainView : public UiBase {
 public:
  plat::gui::GList* list = nullptr;
  int turn = 0;  // block of 20 levels the path shows
  std::shared_ptr<const ChallengeLevelsConfig> config;
  int steps = 0;    // moves left in a step challenge
  int curTime = 0;  // seconds left in a time challenge
  plat::TweenPtr timer;

  std::string WinName() const override { return "MainView"; }
  std::string PanelName() const override { return "MainPanel"; }
  std::optional<std::vector<std::string>> TionNameArray() const override { return std::vector<std::string>{"t0"}; }
  void OnInit() override;
  void OnShown() override;
  // Takes the window off the screen and ends every subscription OnShown made.
  void DoHideAnimation() override;

  void OnClickStart();
  void OnRestart();
  void OnSkip();
  void OnShowShop();
  void OnShowChallenge();
  void OnVibrator();
  void OnItemRender(int index, plat::gui::GComponent* item);
  // Counts a time challenge down from `time` seconds; reaching zero loses it.
  void CountDown(float time);

  void Instance_UpdataDamond();
  void ShowWin();
  void Instance_OnRopeHint(int n);
  void Instance_OnchallengeLevel(const ChallengeLevelsConfig& row);
  void Instance_OnFail();
  void HandleControl_OnMove();
  void Instance_OnLevelLoaded();

 private:
  void SetCup(int state, plat::gui::GComponent* item);
  // Where a won level leads, once the key bar has filled: counts the win (bars, level, challenge
  // result) as one step of the store and opens the next window. Only for the board that was won:
  // a Restart, Skip or any other load during the bar's second cancels it.
  void RouteWin();
  void CloseWhatTheStartPageOpened();
  void CancelWinRouting();
  // A dialog (the exit question, the no-ads notice) stops a time challenge's clock (and the board)
  // while it is open.
  void OnWindowShown(plat::gui::Window* w);
  void OnWindowHidden(plat::gui::Window* w);
  void HoldClock(bool hold);
  void OnScreenResized();
  // While the window shows, it listens to the level manager, the gold counter and the root.
  void Subscribe();
  void KillTimer();
  std::string Url(const std::string& item) const;

  PathCardLayout pathCard_;   // keeps the bar and heads clear of the level-path card
  plat::TweenPtr winRouting_;  // the key bar's fill after a win, whose end routes the win
  int winBoard_ = -1;          // the board serial of the win being routed
  int winKeyProgress_ = 0;     // the bars as the win leaves them, stored at the routing
  int winBoxProgress_ = 0;
  // Ended at the hide and with the window: the root tells its windows when one closes, this one
  // too as it is taken down, and the level manager outlives every window.
  std::vector<plat::Connection> showingLinks_;
};
