/*
 * Renders one list row per challenge and ties the button of its current state to a way of starting
 * it. The state read from MyGameInfo picks both the visible group and the handler: paying gold,
 * retrying after a video, or replaying. Each of these ends in LoadChallengeLevel followed by
 * OnClose. Rows are rendered anew on every showing, so a state changed by play appears at the next
 * opening.
 */
#include "ui/challenge_view.h"

#include "rules/level_rows.h"
#include "game/my_game_manager.h"
#include "player/ad_control.h"
#include "player/my_game_info.h"

namespace {

constexpr int kChallenges = 14;

}  // namespace

// Items are rendered again on every showing; each rendering's binding of a button replaces what an
// earlier rendering bound, so a click always runs once for the item's challenge.
void ChallengeView::BindItem(plat::gui::GComponent& item, const char* button, std::function<void()> action) {
  // The button object itself is the key, so each button in a row keeps its own connection.
  plat::gui::GObject& target = item.Child(button);
  plat::Connection& link = itemActions_[&target];
  link.Disconnect();
  link = target.onClick.Connect(std::move(action));
}

void ChallengeView::OnInit() {
  UiBase::OnInit();
  Bind(Btn("btnClose").onClick, &ChallengeView::OnClose);
  list = &List("list");
  // Must be in place before OnShown calls SetNumItems, which has the rows filled through it.
  list->itemRenderer = [this](int index, plat::gui::GComponent* item) { OnItemRender(index, item); };
}

void ChallengeView::OnShown() {
  UiBase::OnShown();
  list->SetNumItems(kChallenges);
  Txt("txtHint").SetVisible(false);
}

void ChallengeView::OnItemRender(int index, plat::gui::GComponent* item) {
  MyGameInfo& info = MyGameInfo::Instance();
  // Rows count from 0 and challenges from 1: row 0 is challenge 1, and its lock text names 10.
  const int n = index + 1;
  const int state = info.GetChallengeLevelState(n);
  auto text = [item](const char* name, const std::string& value) { item->Child(name).AsTextField()->SetText(value); };
  auto showOnly = [item](const char* group) {
    // The std::string makes this a comparison of characters; two plain const char* would compare
    // addresses.
    for (const char* g : {"groupLock", "groupNot", "groupWin", "groupFail"}) item->Child(g).SetVisible(g == std::string(group));
  };
  if (state == 0) {
    showOnly("groupLock");
    text("txtLock", Tr("challenge.reach", {std::to_string(10 * n)}));
    text("txtType", Tr("challenge.go"));
    return;
  }
  auto row = info.GetChallengeLevelsConfig(n);
  if (!row) return;  // the table has every challenge; a missing row was refused at load
  text("txtType", Tr(row->challengeType() != 0 ? "challenge.steps" : "challenge.time"));
  // Here -1 is lost, 2 is open but not yet won or lost, and 1 is won; locked rows have already
  // returned.
  switch (state) {
    case -1:
      showOnly("groupFail");
      text("txtAward", std::to_string(row->newresult()));
      BindItem(*item, "btnRertry", [this, n] { OnRetry(n); });
      break;
    case 2:
      showOnly("groupNot");
      text("txtAward2", std::to_string(row->newresult()));
      text("txtCost", std::to_string(row->cost()));
      BindItem(*item, "btnChallenge", [this, n] { OnChallenge(n); });
      break;
    case 1:
      showOnly("groupWin");
      text("txtScore", info.ChallengeScore(n));
      BindItem(*item, "btnAgain", [this, n] { OnAgain(n); });
      break;
    default:
      break;
  }
}

void ChallengeView::OnChallenge(int n) {
  MyGameInfo& info = MyGameInfo::Instance();
  auto row = info.GetChallengeLevelsConfig(n);
  if (!row) return;
  // Exactly enough gold is accepted: with 300 gold and a cost of 300, the challenge starts and 0
  // is left.
  if (info.Golds() >= row->cost()) {
    info.SetGolds(info.Golds() - row->cost());
    MyGameManager::Instance().LoadChallengeLevel(n);
    OnClose();
    AdControl::Instance().SendEvent("Challenge_u", std::to_string(n));
    if (!info.IsClick(4)) AdControl::Instance().SendEvent("Challenge_scr", std::to_string(n));
    return;
  }
  Txt("txtHint").SetVisible(true);
  // The tweened value goes unused; the tween serves as a two-second timer that hides the hint.
  tween = plat::Tweens().Value(0.0f, 2.0f, 2.0f, nullptr);
  tween->OnComplete([this] { Txt("txtHint").SetVisible(false); });
}

void ChallengeView::OnRetry(int n) {
  AdControl::Instance().ShowRwAd("fh_video", ForThisShowing("the retry video", [this, n] {
    MyGameManager::Instance().LoadChallengeLevel(n);
    OnClose();
  }));
}

void ChallengeView::OnAgain(int n) {
  MyGameManager::Instance().LoadChallengeLevel(n);
  OnClose();
}

void ChallengeView::OnClose() {
  // A hint still showing is hidden here, since its timer is stopped before it can do so.
  if (tween) {
    tween->Kill();
    Txt("txtHint").SetVisible(false);
  }
  HideImmediately();
}
