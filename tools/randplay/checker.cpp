/*
 * Judges each step of a play session by what the game did in response. Before runs ahead of the
 * step and notes what it may cause: gold changes as tokens, a level skip, a lifted end. After then
 * walks the step's events, matches gold and level writes against those notes and checks the state
 * left behind. Wins, the last video request and what a window has already paid are remembered
 * across steps, so both calls belong around every step, on the same checker. CheckSave needs none
 * of this history.
 */
#include "checker.h"

#include <algorithm>
#include <cmath>
#include <regex>

#include "board/handle_point.h"
#include "board/rope_handle_control.h"
#include "board/runtime_rope.h"
#include "game/camera_manager.h"
#include "rules/level_rows.h"
#include "game/my_game_manager.h"
#include "platform/gui/gobject.h"
#include "platform/gui/root.h"
#include "platform/gui/window.h"
#include "platform/scene/camera.h"
#include "platform/scene/game_object.h"
#include "player/my_game_info.h"
#include "ui/main_view.h"
#include "ui/ui_manager.h"

namespace randplay {

namespace {

constexpr int kChallenges = 14;
constexpr int kDrawPrice = 2000;
constexpr int kShopVideoGold = 800;
constexpr int kChestLow = 50, kChestHigh = 149;
constexpr int kChests = 3;  // a visit opens each of three chests at most once

// The window that asks for each rewarded video.
std::string WindowOf(const std::string& placement) {
  if (placement == "gold_video") return "WinView";
  if (placement == "shop_gold_video" || placement == "shop_skin_video") return "ShopView";
  if (placement == "key_video" || placement == "box_fb_video") return "BoxView";
  if (placement == "jump_video") return "MainView";
  if (placement == "skin_video") return "GiftView";
  return "";  // fh_video: the fail window or the challenge list; no gold
}

bool OnlyMainViewOnItsPlayPage() {
  std::vector<std::string> open = UiManager::Instance().GetAllOpenWindows();
  if (open.size() != 1 || open[0] != "MainView") return false;
  auto* mv = dynamic_cast<MainView*>(UiManager::Instance().GetWindow("MainView"));
  return mv && mv->Ctrl("start").SelectedIndex() == 0;
}

// Nothing on the board moves and it takes input: the state in which a tap must lift an end.
bool BoardIdle() {
  // Ropes with IsArmed or isRemove set count as still busy, so a tap then carries no expectation.
  // A board without ropes is not idle either.
  MyGameManager& gm = MyGameManager::Instance();
  RopeHandleControl* hc = gm.handleControl;
  if (!hc || hc->isMoving || hc->IsAnimating() || hc->LiftedEnd() || gm.currRopes.empty()) return false;
  for (RuntimeRope* r : gm.ropes)
    if (r && (r->IsArmed() || r->isRemove)) return false;
  return true;
}

bool PointHasEnd(int k) {
  RopeHandleControl* hc = MyGameManager::Instance().handleControl;
  if (!hc || k < 0 || static_cast<std::size_t>(k) >= hc->points.size()) return false;
  auto* hp = hc->points[static_cast<std::size_t>(k)]->GetComponent<HandlePoint>();
  return hp && hp->handle;
}

bool ErrorLine(const std::string& line) {
  static const std::regex bad("exception|error|damaged|加载失败", std::regex::icase);
  return std::regex_search(line, bad);
}

bool Near(const glm::vec3& a, const glm::vec3& b) { return glm::all(glm::lessThan(glm::abs(a - b), glm::vec3(1e-3f))); }

}  // namespace

// A token is one gold change the step may make, with its lowest and highest amount. The cause text
// is also its identity: OnGold compares it to mark a window as paid, so the wording must match
// there.
void Checker::AddTokensForVideo(const std::string& placement) {
  if (placement == "gold_video" && !winPaid_) tokens_.push_back({"the win window's tripled reward", 3 * winReward_, 3 * winReward_});
  if (placement == "shop_gold_video") tokens_.push_back({"the shop's gold video", kShopVideoGold, kShopVideoGold});
  if (placement == "key_video" && boxChests_ < kChests)
    tokens_.push_back({"a chest opened by a key video", kChestLow, kChestHigh});
  // boxGold_ is what the chests of this visit have paid so far: after 60 and 120 the only accepted
  // doubling is +180.
  if (placement == "box_fb_video" && !boxDoubled_) tokens_.push_back({"the chest visit doubled", boxGold_, boxGold_});
  if (placement == "jump_video") skipAllowed_ = true;
}

void Checker::AddTokensForPath(const std::string& path) {
  if (path == "WinView/btnNo" && !winPaid_) tokens_.push_back({"the win window's collect", winReward_, winReward_});
  if (path == "ChallengeWinView/btnGet" && !challengeWinPaid_)
    tokens_.push_back({"the challenge reward", challengeReward_, challengeReward_});
  static const std::regex start("ChallengeView/list/([0-9]+)/btnChallenge");
  std::smatch m;
  if (std::regex_match(path, m, start)) {
    // The list counts from 0 and challenges from 1, so ChallengeView/list/0/btnChallenge is
    // challenge 1. The range test keeps to the prices that Before looks up.
    int n = std::stoi(m[1]) + 1;
    if (n >= 1 && n <= kChallenges) tokens_.push_back({"a challenge's price", -challengeCost_[n], -challengeCost_[n]});
  }
  if (path == "ShopView/btnUnlock") tokens_.push_back({"the shop's draw", -kDrawPrice, -kDrawPrice});
  if ((path == "BoxView/btn1" || path == "BoxView/btn2" || path == "BoxView/btn3") && boxChests_ < kChests)
    tokens_.push_back({"a chest", kChestLow, kChestHigh});
  // Off Android a rewarded video completes inside the press that asked for it.
  if (!android_) {
    if (path == "WinView/btnThree") AddTokensForVideo("gold_video");
    if (path == "ShopView/btnVideo") AddTokensForVideo("shop_gold_video");
    // Chest buttons get this token besides the plain one above, since either cause may be the one
    // that pays. OnGold drops both once one is used.
    if (path == "BoxView/btnGet" || path == "BoxView/btn1" || path == "BoxView/btn2" || path == "BoxView/btn3")
      AddTokensForVideo("key_video");
    if (path == "BoxView/btnDouble") AddTokensForVideo("box_fb_video");
    if (path == "MainView/btnSkip") AddTokensForVideo("jump_video");
  }
}

// Must run before the step is carried out: targets, rewards, prices and the idle test are read
// from the state the press acts on. Permissions for a single step are reset here, while
// pendingWin_ and the paid flags live on, because a win and its reward may fall in different
// steps.
void Checker::Before(const Session& s, const Step& step) {
  tokens_.clear();
  skipAllowed_ = false;
  liftExpected_ = false;
  levelBalance_ = 0;
  MyGameManager& gm = MyGameManager::Instance();
  MyGameInfo& info = MyGameInfo::Instance();
  winReward_ = gm.levelConfig ? gm.levelConfig->newresult() : 0;
  challengeReward_ = gm.challengeLevelConfig ? gm.challengeLevelConfig->newresult() : 0;
  for (int n = 1; n <= kChallenges; ++n)
    if (auto row = info.GetChallengeLevelsConfig(n)) challengeCost_[n] = row->cost();

  if (auto press = s.PressPosition(step)) {
    std::string target = s.PressTargetAt(*press);
    AddTokensForPath(target);
    // A tap on an object names no floor point, so it is not held to lifting an end. Any other
    // press is, but only when it hits no window element.
    liftPoint_ = step.kind == Step::Kind::TapObject ? -1 : step.a;
    liftExpected_ = liftPoint_ >= 0 && target.empty() && !s.Paused() && OnlyMainViewOnItsPlayPage() && BoardIdle() &&
                    PointHasEnd(liftPoint_);
  }
  // A paused game delivers no host answer: one sent meanwhile arrives with the resume.
  const bool completion = step.kind == Step::Kind::Host && step.text == "AdCompleteCallback";
  if (completion && s.Paused()) completionWaiting_ = true;
  // The answer counts now, or at the resume if it came during a pause. Several sent during one
  // pause count as one.
  if ((completion && !s.Paused()) || (step.kind == Step::Kind::Resume && completionWaiting_)) {
    completionWaiting_ = false;
    if (!request_.answered) {
      request_.answered = true;
      // The answer pays only into the showing that asked for it. If WinView asked in its 3rd
      // showing and has been shown again since, the count is 4 and no token is added. Placements
      // without a window pass this test.
      const bool sameShowing = request_.window.empty() || (UiManager::Instance().IsOpenWindow(request_.window) &&
                                                           showing_[request_.window] == request_.showing);
      if (sameShowing) AddTokensForVideo(request_.placement);
    }
  }
  if (step.kind == Step::Kind::Restart) {
    // A result window left unpaid by the stop pays its plain reward at the next start.
    if (const int owed = info.PendingReward(); owed > 0)
      tokens_.push_back({"the reward the last run left unpaid", owed, owed});
    request_.answered = true;  // the new process asked for nothing and got none of the old answers
    completionWaiting_ = false;
    showing_.clear();
  }
}

// A change needs a token whose range contains it, and the first match is taken. A write that
// leaves the gold as it was needs no cause.
void Checker::OnGold(int before, int after, std::vector<Violation>& out) {
  if (after < 0) out.push_back({"gold", "gold went below 0: " + std::to_string(after)});
  int delta = after - before;
  if (delta == 0) return;
  ++counts_.goldChanges;
  auto it = std::find_if(tokens_.begin(), tokens_.end(), [&](const Token& t) { return delta >= t.lo && delta <= t.hi; });
  if (it == tokens_.end()) {
    out.push_back({"gold", "gold changed by " + std::to_string(delta) + " (" + std::to_string(before) + " -> " +
                               std::to_string(after) + ") with no cause this step could have"});
    return;
  }
  // These flags outlast the step: once a window has paid, no further token is offered for it until
  // After sees the window shown again.
  if (it->cause == "the win window's collect" || it->cause == "the win window's tripled reward") winPaid_ = true;
  if (it->cause == "the challenge reward") challengeWinPaid_ = true;
  if (it->cause == "the chest visit doubled") boxDoubled_ = true;
  if (it->cause == "a chest" || it->cause == "a chest opened by a key video") boxGold_ += delta, ++boxChests_;
  // A cause pays once per step; the two kinds of chest token stand for the same opening.
  bool chest = it->cause == "a chest" || it->cause == "a chest opened by a key video";
  // The chest flag is worked out before this because the erase invalidates the iterator. With two
  // chest tokens offered, a change of +80 takes the first and the second goes too, so another +80
  // in the same step is reported.
  tokens_.erase(it);
  if (chest)
    tokens_.erase(std::remove_if(tokens_.begin(), tokens_.end(),
                                 [](const Token& t) { return t.cause == "a chest" || t.cause == "a chest opened by a key video"; }),
                  tokens_.end());
}

// levelBalance_ counts the accepted steps up; After takes one off for each playerLevel write, and
// the sum must be 0 at the end of the step. A win or a skip allows a single step and is used up by
// it.
void Checker::OnCurrLevel(int before, int after, std::vector<Violation>& out) {
  ++counts_.levelSteps;
  const int maxLevel = MyGameInfo::Instance().maxLevel;
  // With maxLevel 100, a step from 101 to anything in 15..99 is accepted here and leaves the
  // balance alone.
  if (before > maxLevel && after >= 15 && after <= maxLevel - 1) return;  // the documented draw
  if (after == before + 1 && pendingWin_) {
    pendingWin_ = false;
    ++levelBalance_;
    return;
  }
  if (after == before + 1 && skipAllowed_) {
    skipAllowed_ = false;
    ++levelBalance_;
    return;
  }
  out.push_back({"level", "currLevel " + std::to_string(before) + " -> " + std::to_string(after) +
                              (after == before + 1 ? " with no win and no completed skip video to count" : "")});
}

// Staying put is accepted, and the allowed moves are 0 to 2, 2 to 1 or -1, and -1 to 1; state 1 is
// final. Entering 1 also needs a recorded challenge win and uses it up, so one win can't settle
// two challenges.
void Checker::OnChallengeState(int n, int before, int after, std::vector<Violation>& out) {
  const std::string what = "challenge " + std::to_string(n) + " state " + std::to_string(before) + " -> " + std::to_string(after);
  bool ok = after == before;
  switch (before) {
    case 0: ok = ok || after == 2; break;
    case 2: ok = ok || after == 1 || after == -1; break;
    case -1: ok = ok || after == 1; break;
    default: break;
  }
  if (after == 1 && before != 1) {
    if (!pendingChallengeWin_) ok = false;
    pendingChallengeWin_ = false;
  }
  if (!ok) out.push_back({"agree", what});
}

void Checker::CheckAgreement(std::vector<Violation>& out) const {
  MyGameInfo& info = MyGameInfo::Instance();
  const int cur = info.currLevel(), player = info.playerLevel();
  if (player <= info.maxLevel && cur != player)
    out.push_back({"agree", "currLevel " + std::to_string(cur) + " but playerLevel " + std::to_string(player)});
  // maxLevel + 1 is allowed because the draw starts only from a level past maxLevel.
  if (player > info.maxLevel && (cur < 15 || cur > info.maxLevel + 1))
    out.push_back({"agree", "currLevel " + std::to_string(cur) + " after the last table level"});
  for (int n = 1; n <= kChallenges; ++n) {
    int state = info.GetChallengeLevelState(n);
    // Challenge n must open exactly at playerLevel 10 * n: at 25, challenges 1 and 2 need a state
    // other than 0 and challenge 3 needs 0.
    if ((state != 0) != (player >= 10 * n))
      out.push_back({"agree", "challenge " + std::to_string(n) + " state " + std::to_string(state) + " at playerLevel " +
                                  std::to_string(player)});
    if (state == 1 && info.ChallengeScore(n) == "0")
      out.push_back({"agree", "challenge " + std::to_string(n) + " won with the score 0"});
  }
}

std::vector<Violation> Checker::CheckSave() const {
  std::vector<Violation> out;
  if (int gold = MyGameInfo::Instance().Golds(); gold < 0) out.push_back({"gold", "gold " + std::to_string(gold)});
  CheckAgreement(out);
  return out;
}

void Checker::CheckCamera(std::vector<Violation>& out) const {
  if (UiManager::Instance().IsOpenWindow("ShopView")) return;
  plat::Camera* cam = plat::Camera::Main();
  CameraManager* cm = cam ? cam->gameObject().GetComponent<CameraManager>() : nullptr;
  if (!cm) return;
  // The input test is tried only when the view is right. It looks for isMoving left set with no
  // animation running, ropes on the board and just the main window open; challenge levels are left
  // out.
  if (!Near(cam->transform().Position(), cm->gamePos) || !Near(cam->transform().EulerAngles(), cm->gameRot))
    out.push_back({"camera", "the shop is closed but the camera is not in the play view"});
  else if (RopeHandleControl* hc = MyGameManager::Instance().handleControl;
           hc && hc->isMoving && !hc->IsAnimating() && !MyGameManager::Instance().currRopes.empty() &&
           UiManager::Instance().GetAllOpenWindows() == std::vector<std::string>{"MainView"} &&
           !MyGameManager::Instance().isChallengeLevel)
    out.push_back({"camera", "the shop is closed, the board is in play, but rope input stays blocked"});
}

// What a player sees whole is the window on top: a dialog (the exit question, the no-ads notice)
// under another window, or a window under the main one (which fills the screen with its HUD), is
// a window the player can neither read nor close.
void Checker::CheckStack(std::vector<Violation>& out) const {
  if (!plat::gui::Root::HasCurrent()) return;
  const auto& windows = plat::gui::Root::Current().Windows();
  // Later windows lie above earlier ones. Pairs are compared at any distance, not just as
  // neighbours, so a dialog two layers down is found; a dialog over another dialog is not
  // reported.
  for (std::size_t i = 0; i < windows.size(); ++i) {
    if (!windows[i]->IsShowing()) continue;
    auto* lower = dynamic_cast<UiBase*>(windows[i]);
    for (std::size_t j = i + 1; j < windows.size(); ++j) {
      if (!windows[j]->IsShowing()) continue;
      auto* upper = dynamic_cast<UiBase*>(windows[j]);
      if (lower && upper && lower->IsDialog() && !upper->IsDialog())
        out.push_back({"stack", "the dialog " + lower->Name() + " is under " + upper->Name()});
      else if (upper && upper->Name() == "MainView")
        out.push_back({"stack", windows[i]->Name() + " is open under the main window"});
    }
  }
  // A time challenge's clock runs only while the player can play: nothing covers the board.
  auto* main = dynamic_cast<MainView*>(UiManager::Instance().GetWindow("MainView"));
  if (main && main->timer && main->timer->IsPlaying() && !main->timer->IsPaused())
    for (const std::string& open : UiManager::Instance().GetAllOpenWindows())
      if (open != "MainView") out.push_back({"stack", "a time challenge's clock runs under " + open});
}

// Events must be taken in the order they happened: a Win permits the level write after it, and a
// Shown clears the paid flags before the gold write that follows.
std::vector<Violation> Checker::After(const Session& s, const Step& step) {
  std::vector<Violation> out;
  bool lifted = false;
  for (const GameEvent& e : s.Events()) {
    switch (e.kind) {
      case GameEvent::Kind::Shown:
        ++showing_[e.text];
        if (e.text == "WinView") winPaid_ = false;
        if (e.text == "ChallengeWinView") challengeWinPaid_ = false;
        if (e.text == "BoxView") boxGold_ = 0, boxChests_ = 0, boxDoubled_ = false;
        break;
      case GameEvent::Kind::HostCall:
        if (e.text == "showRwAd") {
          // Only the latest request is remembered, tied to the current showing of its window so
          // that Before can tell a late answer from a valid one.
          request_.placement = e.arg;
          request_.window = WindowOf(e.arg);
          request_.showing = showing_[request_.window];
          request_.answered = false;
        }
        break;
      case GameEvent::Kind::Win:
        if (e.challenge) pendingChallengeWin_ = true;
        else pendingWin_ = true;
        break;
      // Loading a level drops an unused win, so it can't excuse a later level step.
      case GameEvent::Kind::Load: pendingWin_ = pendingChallengeWin_ = false; break;
      case GameEvent::Kind::Lift: lifted = lifted || e.after == liftPoint_; break;
      case GameEvent::Kind::LogLine:
        if (ErrorLine(e.text)) out.push_back({"log", e.text});
        break;
      case GameEvent::Kind::Write:
        if (e.text == "golds") OnGold(e.before, e.after, out);
        else if (e.text == "currLevel") OnCurrLevel(e.before, e.after, out);
        else if (e.text == "playerLevel") {
          if (e.after != e.before + 1)
            out.push_back({"level", "playerLevel " + std::to_string(e.before) + " -> " + std::to_string(e.after)});
          --levelBalance_;
        } else if (e.text.rfind("challengeLevelState", 0) == 0) {
          // The prefix is 19 characters long, so challengeLevelState7 gives challenge 7.
          OnChallengeState(std::stoi(e.text.substr(19)), e.before, e.after, out);
        }
        break;
      case GameEvent::Kind::Hidden:
      case GameEvent::Kind::Fail: break;
    }
  }
  // A balance of +1 means currLevel moved alone, -1 that playerLevel did.
  if (levelBalance_ != 0)
    out.push_back({"level", "currLevel and playerLevel did not move up together (" + std::to_string(levelBalance_) + ")"});
  if (liftExpected_) ++counts_.lifts;
  if (liftExpected_ && !lifted)
    out.push_back({"lift", "a tap on point " + std::to_string(liftPoint_) + " with an end, on an idle board, lifted nothing"});
  if (step.kind == Step::Kind::Restart) ++counts_.reopens;
  if (step.kind == Step::Kind::Restart && !(s.SavedAtClose() == s.SavedAtOpen()))
    out.push_back({"reopen", "the store reopened with other values than the game left in it"});
  // These look at the state after the whole step, so values that disagree only between two writes
  // of one step are not reported.
  CheckAgreement(out);
  CheckCamera(out);
  CheckStack(out);
  return out;
}

}  // namespace randplay
