/*
 * Shows the lost challenge's reward and sends both buttons through MyGameManager::ReStart, where
 * the challenge flag decides which level is loaded.
 */
#include "ui/fail_view.h"

#include "game/my_game_manager.h"
#include "player/ad_control.h"

void FailView::OnInit() {
  UiBase::OnInit();
  Bind(Btn("btnGoOn").onClick, &FailView::OnGoOn);
  Bind(Btn("btnRestart").onClick, &FailView::OnRestart);
}

void FailView::OnShown() {
  UiBase::OnShown();
  challengeLevelConfig = MyGameManager::Instance().challengeLevelConfig;
  Txt("txtAward").SetText(std::to_string(challengeLevelConfig ? challengeLevelConfig->newresult() : 0));
}

void FailView::OnRestart() {
  AdControl::Instance().ShowRwAd("fh_video", ForThisShowing("the retry video", [this] {
    // The challenge flag is still set, so this reloads the same challenge.
    MyGameManager::Instance().ReStart();
    HideImmediately();
  }));
}

void FailView::OnGoOn() {
  AdControl::Instance().ShowIntAd("level_fail", [] {});
  MyGameManager& gm = MyGameManager::Instance();
  // Cleared before ReStart, which would otherwise load the lost challenge again. The ad's callback
  // is empty, so the restart does not wait for it.
  gm.SetIsChallengeLevel(false);
  gm.ReStart();
  HideImmediately();
}
