#include "ui/main_view.h"

#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "board/rope_handle_control.h"
#include "game/my_game_manager.h"
#include "platform/engine/log.h"
#include "platform/gui/package.h"
#include "platform/gui/root.h"
#include "player/ad_control.h"
#include "player/my_game_info.h"
#include "ui/challenge_view.h"
#include "ui/ui_manager.h"

namespace {

// The shortest decimal text that reads back as the same float: a 30 s limit shows as "30".
// (fmt's rather than std::to_chars: not every standard library the game is built with has the
// floating-point to_chars.)
std::string ShortestDecimal(float v) { return fmt::format("{}", v); }

// An integer tween shows the nearest whole value of its float progress.
int Whole(float v) { return static_cast<int>(std::lround(v)); }

}  // namespace

std::string MainView::Url(const std::string& item) const { return plat::gui::PackageRegistry::ItemUrl(PanelName(), item); }

void MainView::OnInit() {
  UiBase::OnInit();
  Bind(Btn("btnStart").onClick, &MainView::OnClickStart);
  Bind(Btn("btnStart").onTouchEnd, &MainView::OnClickStart);
  Bind(Btn("btnShop").onClick, &MainView::OnShowShop);
  Bind(Btn("btnChallenge").onClick, &MainView::OnShowChallenge);
  Bind(Btn("btnRestart").onClick, &MainView::OnRestart);
  Bind(Btn("btnSkip").onClick, &MainView::OnSkip);
  list = &List("listChallengeItem");
  list->itemRenderer = [this](int index, plat::gui::GComponent* item) { OnItemRender(index, item); };
  // Set before its changed event is bound, so building the window never writes the stored
  // setting: the toggle shows what is stored (1 is on; anything else vibrates nothing).
  Ctrl("vibrator").SetSelectedIndex(MyGameInfo::Instance().IsVibrator() == 1 ? 1 : 0);
  Bind(Ctrl("vibrator").onChanged, &MainView::OnVibrator);
  Progress("keyProgress").TweenValue(MyGameInfo::Instance().KeyProgress(), 1.0f);
  Img("imgShopHint").SetVisible(false);
  Img("imgChallengeHint").SetVisible(false);
}

void MainView::OnShown() {
  UiBase::OnShown();
  CancelWinRouting();
  MyGameInfo& info = MyGameInfo::Instance();
  int currLevel = info.currLevel();
  turn = (currLevel - 1) / 20;
  Ctrl("start").SetSelectedIndex(1);
  list->SetNumItems(20);
  Txt("txtGold").SetText(std::to_string(info.Golds()));
  Txt("txtLevel").SetText(std::to_string(info.playerLevel()));
  Com("hint").SetVisible(false);
  Group("stepNum").SetVisible(false);
  Progress("keyProgress").SetValue(info.KeyProgress());
  Group("n17").SetVisible(true);
  Subscribe();
  bool first = currLevel == 1;
  // The very first level starts at once; there is nothing to restart or skip yet.
  if (first) Ctrl("start").SetSelectedIndex(0);
  Btn("btnSkip").SetVisible(!first);
  Btn("btnRestart").SetVisible(!first);
  pathCard_.Fit(*this);
}

void MainView::Subscribe() {
  // Shown again without a hide in between (a window re-shown over itself): never twice.
  showingLinks_.clear();
  MyGameManager& gm = MyGameManager::Instance();
  auto link = [this](auto& event, auto method) { showingLinks_.push_back(event.Connect(this, method)); };
  link(MyGameInfo::Instance().UpdataGolds, &MainView::Instance_UpdataDamond);
  link(gm.OnWin, &MainView::ShowWin);
  link(gm.OnRopeHint, &MainView::Instance_OnRopeHint);
  link(gm.OnchallengeLevel, &MainView::Instance_OnchallengeLevel);
  link(gm.OnFail, &MainView::Instance_OnFail);
  if (gm.handleControl) link(gm.handleControl->OnMove, &MainView::HandleControl_OnMove);
  link(gm.OnLevelLoaded, &MainView::Instance_OnLevelLoaded);
  auto& root = plat::gui::Root::Current();
  link(root.onWindowShown, &MainView::OnWindowShown);
  link(root.onWindowHidden, &MainView::OnWindowHidden);
  link(root.onResized, &MainView::OnScreenResized);
}

// The card was fitted against the bar as the old screen showed it; another screen shape moves the
// bar on the screen.
void MainView::OnScreenResized() { pathCard_.Fit(*this); }

void MainView::DoHideAnimation() {
  UiBase::DoHideAnimation();
  showingLinks_.clear();
}

void MainView::OnItemRender(int index, plat::gui::GComponent* item) {
  MyGameInfo& info = MyGameInfo::Instance();
  int level = turn * 20 + index + 1;
  int currLevel = info.currLevel();
  plat::gui::GLoader& segment = *item->Child("n0").AsLoader();
  item->Child("n1").AsLoader()->Clear();
  // Every tenth level is a long segment carrying the cup of challenge level / 10.
  bool isLong = level % 10 == 0;
  // Past the last challenge a long segment carries no cup.
  auto cup = [&] {
    if (level / 10 <= MyGameInfo::kChallengeCount) SetCup(info.GetChallengeLevelState(level / 10), item);
  };
  if (level < currLevel) {
    segment.SetUrl(Url(isLong ? "line_green_long" : "line_green_short"));
    if (isLong) cup();
  } else if (level == currLevel) {
    segment.SetUrl(Url(isLong ? "line_yellow_long" : "line_yellow_short"));
    if (isLong) cup();
  } else if (isLong) {
    segment.SetUrl(Url("line_while_long"));
    item->Child("n1").AsLoader()->SetUrl(Url("win2"));
  } else {
    segment.SetUrl(Url("line_while_short"));
  }
}

void MainView::SetCup(int state, plat::gui::GComponent* item) {
  const char* cup = state == 0 ? "win2" : state == 1 ? "win1" : state == -1 ? "win3" : nullptr;
  if (cup) item->Child("n1").AsLoader()->SetUrl(Url(cup));
}

void MainView::OnClickStart() {
  Ctrl("start").SetSelectedIndex(0);
  bool challenge = MyGameManager::Instance().IsChallengeLevel();
  Btn("btnSkip").SetVisible(!challenge);
  Progress("keyProgress").SetVisible(!challenge);
  Obj("n25").SetVisible(!challenge);
  if (challenge) {
    if (config && config->challengeType() == 0) CountDown(config->time());
  } else {
    AdControl::Instance().SendEvent("Levelstart", std::to_string(MyGameInfo::Instance().playerLevel()));
  }
}

void MainView::KillTimer() {
  if (timer) timer->Kill();
  timer.reset();
}

void MainView::CountDown(float time) {
  KillTimer();
  curTime = static_cast<int>(time);
  timer = plat::Tweens().Value(static_cast<float>(curTime), 0.0f, time, [this](float v) { curTime = Whole(v); });
  timer->SetEase(plat::Ease::Linear)
      ->OnUpdate([this] { Txt("txtTime").SetText("00:" + std::to_string(curTime)); })
      ->OnComplete([this] { Instance_OnFail(); });
  // The board takes moves from now on (see LoadChallengeLevel), unless a dialog is up.
  HoldClock(UiManager::Instance().IsDialogOpen());
}

void MainView::HoldClock(bool hold) {
  if (!timer || !timer->IsPlaying()) return;
  timer->SetPaused(hold);
  if (RopeHandleControl* hc = MyGameManager::Instance().handleControl) hc->inputHeld = hold;
}

namespace {

bool IsADialog(const plat::gui::Window* w) {
  auto* ui = dynamic_cast<const UiBase*>(w);
  return ui && ui->IsDialog();
}

}  // namespace

// A dialog covers the board (the no-ads notice comes from the host, at any moment): the clock waits
// until the last one is answered.
void MainView::OnWindowShown(plat::gui::Window* w) {
  if (IsADialog(w)) HoldClock(true);
}

void MainView::OnWindowHidden(plat::gui::Window* w) {
  if (IsADialog(w)) HoldClock(UiManager::Instance().IsDialogOpen());
}

void MainView::Instance_OnchallengeLevel(const ChallengeLevelsConfig& row) {
  config = std::make_shared<const ChallengeLevelsConfig>(row);
  // A challenge always begins on the start page, also when it was chosen from the play page of a
  // board: its start tap is what starts a clock, and a clock left from an earlier challenge must
  // not run out on this one.
  KillTimer();
  Ctrl("start").SetSelectedIndex(1);
  Group("stepNum").SetVisible(true);
  Group("n17").SetVisible(false);
  if (row.challengeType() != 1) {
    Txt("txtType").SetText(Tr("main.timeLeft"));
    Txt("txtTime").SetText("00:" + ShortestDecimal(row.time()));
    // Played against the clock only: the board waits for the start tap that starts it.
    if (RopeHandleControl* hc = MyGameManager::Instance().handleControl) hc->inputHeld = true;
  } else {
    Txt("txtType").SetText(Tr("main.moves"));
    Txt("txtTime").SetText(std::to_string(row.steps()));
    steps = row.steps();
  }
}

void MainView::HandleControl_OnMove() {
  if (!MyGameManager::Instance().IsChallengeLevel() || !config || config->challengeType() != 1) return;
  --steps;
  Txt("txtTime").SetText(std::to_string(steps));
}

void MainView::Instance_OnRopeHint(int n) {
  auto& banner = Com("hint");
  banner.SetVisible(true);
  banner.Child("n0").AsLoader()->SetUrl(Url("face_" + std::to_string(n)));
  banner.Child("n2").AsLoader()->SetUrl(Url("hit_" + std::to_string(n)));
  auto& t0 = Tion("t0");
  if (t0.IsPlaying()) t0.Stop();
  t0.Play([this] { Com("hint").SetVisible(false); });
}

void MainView::Instance_UpdataDamond() {
  MyGameInfo& info = MyGameInfo::Instance();
  auto& gold = Txt("txtGold");
  int shown = static_cast<int>(std::strtol(gold.Text().c_str(), nullptr, 10));
  int golds = info.Golds();
  plat::Tweens()
      .Value(static_cast<float>(shown), static_cast<float>(golds), 1.5f,
             [this](float v) { Txt("txtGold").SetText(std::to_string(Whole(v))); })
      ->SetTarget(&gold);
  Img("imgShopHint").SetVisible(golds >= 2000);
}

void MainView::OnRestart() {
  MyGameManager& gm = MyGameManager::Instance();
  CancelWinRouting();
  if (gm.IsChallengeLevel()) {
    KillTimer();
    // The restart re-opens this window, which puts the HUD back on the start page.
    DoHideAnimation();
  }
  gm.ReStart();
  AdControl::Instance().ShowIntAd("restart_game");
  AdControl::Instance().SendEvent("restart", std::to_string(MyGameInfo::Instance().playerLevel()));
}

void MainView::OnSkip() {
  // The skip belongs to the board it was asked on: a completion that arrives after that board
  // was left (won and routed, restarted, or skipped by an earlier completion) skips nothing.
  const int board = MyGameManager::Instance().BoardSerial();
  AdControl::Instance().ShowRwAd("jump_video", ForThisShowing("the skip video", [this, board] {
    if (MyGameManager::Instance().BoardSerial() != board) {
      plat::Log("MainView: the skip video completed for a board already left; ignored");
      return;
    }
    DoHideAnimation();
    MyGameManager::Instance().NextLevel();
  }));
  AdControl::Instance().SendEvent("skip", std::to_string(MyGameInfo::Instance().playerLevel()));
}

void MainView::OnShowShop() {
  UiManager& ui = UiManager::Instance();
  if (ui.IsOpenWindow("ShopView")) ui.CloseWind("ShopView");
  else ui.ShowWind("ShopView");
  Group("n17").SetVisible(false);
  std::string level = std::to_string(MyGameInfo::Instance().playerLevel());
  AdControl::Instance().SendEvent("skin_u", level);
  if (!MyGameInfo::Instance().IsClick(5)) AdControl::Instance().SendEvent("skin_p", level);
}

void MainView::OnShowChallenge() {
  UiManager::Instance().ShowWind("ChallengeView");
  std::string level = std::to_string(MyGameInfo::Instance().playerLevel());
  AdControl::Instance().SendEvent("Challenge_u", level);
  if (!MyGameInfo::Instance().IsClick(3)) AdControl::Instance().SendEvent("Challenge_p", level);
}

void MainView::OnVibrator() { MyGameInfo::Instance().SetIsVibrator(Ctrl("vibrator").SelectedIndex()); }

void MainView::ShowWin() {
  MyGameManager& gm = MyGameManager::Instance();
  MyGameInfo& info = MyGameInfo::Instance();
  int boxProgress = gm.levelConfig ? gm.levelConfig->boxProgress() : 0;
  int giftProgress = gm.levelConfig ? gm.levelConfig->giftProgress() : 0;
  // The bars fill now but are stored with the level at the routing: counted apart, a kill in
  // this second would keep the bars' progress of a level that is played again.
  winKeyProgress_ = plat::SaturatingAdd(info.KeyProgress(), boxProgress);
  winBoxProgress_ = plat::SaturatingAdd(info.BoxProgress(), giftProgress);
  winBoard_ = gm.BoardSerial();
  // The clock stops at the win: left running through the bar's second, a challenge won in its
  // last second would also run out and be recorded as lost.
  if (gm.IsChallengeLevel() && timer) timer->Kill();
  CancelWinRouting();
  winRouting_ = Progress("keyProgress").TweenValue(winKeyProgress_, 1.0f);
  winRouting_->OnComplete([this] { RouteWin(); });
}

void MainView::CancelWinRouting() {
  if (!winRouting_) return;
  bool pending = winRouting_->IsPlaying();
  winRouting_->Kill();
  winRouting_.reset();
  if (!pending) return;
  plat::Log("MainView: the board changed before its win was routed; the win is not counted");
  Progress("keyProgress").SetValue(MyGameInfo::Instance().KeyProgress());
}

void MainView::Instance_OnLevelLoaded() {
  CancelWinRouting();
  pathCard_.Fit(*this);  // a challenge may bring a bar of the other height
}

// A result window takes over the screen: a shop or challenge list opened while the board was being
// decided (the start page offers both and takes moves: a board may be won, or a step challenge
// lost, there) closes. Left open, the shop would stay behind the next board with the camera on the
// skins, and the list under the main window with its close button behind the level card.
void MainView::CloseWhatTheStartPageOpened() {
  UiManager& ui = UiManager::Instance();
  if (ui.IsOpenWindow("ShopView")) ui.CloseWind("ShopView");
  // The list's own close, which also ends its not-enough-gold hint's timer.
  if (auto* challenges = dynamic_cast<ChallengeView*>(ui.GetWindow("ChallengeView")); challenges && challenges->IsShowing())
    challenges->OnClose();
}

void MainView::RouteWin() {
  MyGameManager& gm = MyGameManager::Instance();
  MyGameInfo& info = MyGameInfo::Instance();
  UiManager& ui = UiManager::Instance();
  winRouting_.reset();
  // Checked again at its time: whatever loaded a board since must also have cancelled this.
  if (gm.BoardSerial() != winBoard_) {
    plat::Log("MainView: a win routed after its board was left; ignored");
    return;
  }
  CloseWhatTheStartPageOpened();
  auto step = MyGameInfo::BeginStep();
  info.SetKeyProgress(winKeyProgress_);
  info.SetBoxProgress(winBoxProgress_);
  if (gm.IsChallengeLevel() && config) {
    info.SetPendingReward(config->newresult());
    info.SetChallengeLevelState(config->level(), 1);
    if (config->challengeType() == 1) {
      info.SetChallengeScore(config->level(), std::to_string(config->steps() - steps));
    } else {
      info.SetChallengeScore(config->level(), "00:" + std::to_string(static_cast<int>(config->time() - static_cast<float>(curTime))));
    }
    step.Commit();
    KillTimer();
    gm.SetIsChallengeLevel(false);
    ui.ShowWind("ChallengeWinView");
    DoHideAnimation();
    return;
  }
  std::string next = "WinView";
  if (info.KeyProgress() >= 100) {
    info.SetKeyProgress(0);
    info.SetKeys(1);
    next = "BoxView";
  }
  info.SetPendingReward(gm.levelConfig ? gm.levelConfig->newresult() : 0);
  info.SetCurrLevel(plat::SaturatingAdd(info.currLevel(), 1));
  int won = info.playerLevel();
  info.SetPlayerLevel(plat::SaturatingAdd(won, 1));
  step.Commit();
  ui.ShowWind(next);
  DoHideAnimation();
  AdControl::Instance().SendEvent("level_win", std::to_string(won));
}

void MainView::Instance_OnFail() {
  MyGameManager& gm = MyGameManager::Instance();
  MyGameInfo& info = MyGameInfo::Instance();
  CloseWhatTheStartPageOpened();
  // A challenge once won stays won.
  if (config && info.GetChallengeLevelState(config->level()) != 1) info.SetChallengeLevelState(config->level(), -1);
  KillTimer();
  UiManager::Instance().ShowWind("FailView");
  if (gm.handleControl) gm.handleControl->isMoving = true;
  DoHideAnimation();
}
