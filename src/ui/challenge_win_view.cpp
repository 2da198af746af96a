#include "ui/challenge_win_view.h"

#include "game/my_game_manager.h"
#include "player/my_game_info.h"

void ChallengeWinView::OnInit() {
  UiBase::OnInit();
  Bind(Btn("btnGet").onClick, &ChallengeWinView::OnGet);
}

void ChallengeWinView::OnShown() {
  UiBase::OnShown();
  MyGameInfo& info = MyGameInfo::Instance();
  challengeLevelConfig = MyGameManager::Instance().challengeLevelConfig;
  Txt("txtAward").SetText(std::to_string(challengeLevelConfig ? challengeLevelConfig->newresult() : 0));
  int won = 0;
  for (int n = 1; n <= 14; ++n) won += info.GetChallengeLevelState(n) == 1;
  Txt("txtFinish").SetText(Tr("challengeWin.done", {std::to_string(won)}));
}

void ChallengeWinView::OnGet() {
  MyGameInfo& info = MyGameInfo::Instance();
  auto step = MyGameInfo::BeginStep();  // the gold and the end of the debt together
  info.SetGolds(plat::SaturatingAdd(info.Golds(), challengeLevelConfig ? challengeLevelConfig->newresult() : 0));
  info.SetPendingReward(0);
  step.Commit();
  // The main window cleared the challenge flag before opening this one: this loads the normal
  // level the player was on.
  MyGameManager::Instance().ReStart();
  HideImmediately();
}
