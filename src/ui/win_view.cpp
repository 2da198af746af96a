#include "ui/win_view.h"

#include "game/my_game_manager.h"
#include "rules/level_rows.h"
#include "player/ad_control.h"
#include "player/my_game_info.h"
#include "ui/ui_manager.h"

void WinView::OnInit() {
  UiBase::OnInit();
  Bind(Btn("btnNo").onClick, &WinView::OnGet);
  Bind(Btn("btnThree").onClick, &WinView::OnGetThree);
}

void WinView::OnShown() {
  UiBase::OnShown();
  MyGameManager& gm = MyGameManager::Instance();
  // The next level is not loaded yet: this is still the row of the level just won.
  golds = gm.levelConfig ? gm.levelConfig->newresult() : 0;
  auto& plain = Btn("btnNo");
  auto& three = Btn("btnThree");
  // A pulse or reveal left over from a showing cut short must not act on this one.
  plat::Tweens().KillTarget(&plain);
  plat::Tweens().KillTarget(&three);
  three.SetScale({1.0f, 1.0f});
  plain.SetVisible(false);
  Txt("txtGet").SetText(std::to_string(golds));
  Txt("txtThree").SetText(std::to_string(plat::SaturatingMul(golds, 3)));
  three.SetTouchable(false);

  Progress("boxProsgress").TweenValue(MyGameInfo::Instance().BoxProgress(), 1.0f)->OnComplete([this] {
    Btn("btnThree").SetTouchable(true);
    MyGameInfo& info = MyGameInfo::Instance();
    if (info.BoxProgress() >= 100) {
      info.SetBoxProgress(0);  // progress above 100 is dropped
      UiManager::Instance().ShowWind("GiftView");
      Progress("boxProsgress").SetValue(info.BoxProgress());
      AdControl::Instance().HideMessageAd();
    }
  });

  // One pulse per showing invites the video.
  three.TweenScale({1.2f, 1.2f}, 2.0f)->SetEase(plat::Ease::Linear)->OnComplete([this] {
    Btn("btnThree").TweenScale({1.0f, 1.0f}, 2.0f)->SetEase(plat::Ease::Linear);
  });
  // The plain reward is offered only after three seconds.
  plain.TweenFade(1.0f, 3.0f)->OnComplete([this] { Btn("btnNo").SetVisible(true); });

  AdControl::Instance().ShowMessageAd("msg", 0, 0);
  AdControl::Instance().HideBanner();
}

void WinView::OnGet() {
  // currLevel was advanced when the level was won, so the level just won is one below it.
  if (MyGameManager::Instance().HaveWinIntAd(MyGameInfo::Instance().currLevel() - 1))
    AdControl::Instance().ShowIntAd("level_win");
  Leave(golds);
}

void WinView::OnGetThree() {
  AdControl::Instance().ShowRwAd("gold_video",
                                 ForThisShowing("the triple reward's video", [this] { Leave(plat::SaturatingMul(golds, 3)); }));
}

void WinView::Leave(int reward) {
  MyGameInfo& info = MyGameInfo::Instance();
  auto step = MyGameInfo::BeginStep();  // the gold and the end of the debt together
  info.SetGolds(plat::SaturatingAdd(info.Golds(), reward));
  info.SetPendingReward(0);
  step.Commit();
  MyGameManager::Instance().ReStart();
  UiManager::Instance().ShowWind("MainView");
  HideImmediately();
  AdControl::Instance().HideMessageAd();
}
