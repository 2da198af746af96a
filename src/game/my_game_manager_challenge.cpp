// Challenge levels (time or step limit) and the host-configured pacing of the win interstitial.
#include "board/rope_handle_control.h"
#include "board/runtime_rope.h"
#include "rules/level_rows.h"
#include "game/my_game_manager.h"
#include "platform/engine/log.h"
#include "player/ad_control.h"
#include "player/my_game_info.h"

namespace {

constexpr float kStepVerdictDelay = 0.2f;
constexpr float kOneFrame = 1.0f / 60.0f;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void MyGameManager::LoadChallengeLevel(int level) {
  std::shared_ptr<const ChallengeLevelsConfig> found = MyGameInfo::Instance().GetChallengeLevelsConfig(level);
  // No row (a bad number from outside): the board and the row it was built from stay as they are.
  if (!found) {
    plat::Log("MyGameManager: no challenge row " + std::to_string(level) + "; board unchanged");
    return;
  }
  challengeLevelConfig = found;
  const ChallengeLevelsConfig& row = *challengeLevelConfig;
  plat::Log(std::to_string(row.level()));
  if (stepTimer) stepTimer->Kill();
  PlaceBar(row.type());
  SetUpBoard(row.ropeNumber(), row.levelConfig(), row.type(), true);
  counter = 0;
  OnchallengeLevel.Invoke(row);
  isChallengeLevel = true;
  curChallengeLevel = row.level();
  handleControl->OnMove.Remove(this, &MyGameManager::HandleControl_OnMove);
  if (row.challengeType() == 1) {
    handleControl->OnMove.Add(this, &MyGameManager::HandleControl_OnMove);
    steps = row.steps();
  }
  handleControl->isMoving = false;
  AdControl::Instance().ShowBanner();
  OnLevelLoaded.Invoke();
}

void MyGameManager::HandleControl_OnMove() {
  int before = steps;
  steps -= 1;
  if (before != 1) return;
  // A dragged move raises OnMove at its release, before its landing; the verdict therefore waits
  // for that landing and for the contact tests it arms, so a last step that clears the board is
  // never counted as a failure.
  pendingLanding = handleControl->CurrentMotion();
  if (stepTimer) stepTimer->Kill();
  stepTimer = plat::Tweens().Value(0.0f, 1.0f, kStepVerdictDelay, [](float) {});
  stepTimer->OnComplete([this] { StepLimitVerdict(); });
}

void MyGameManager::StepLimitVerdict() {
  bool landingRuns = pendingLanding && pendingLanding->IsPlaying();
  bool testsPending = false;
  for (RuntimeRope* r : ropes) testsPending = testsPending || (r && r->IsArmed());
  if (landingRuns || testsPending) {
    stepTimer = plat::Tweens().Value(0.0f, 1.0f, kOneFrame, [](float) {});
    stepTimer->OnComplete([this] { StepLimitVerdict(); });
    return;
  }
  pendingLanding.reset();
  if (currRopes.size() > 1) {
    OnFail.Invoke();
    handleControl->OnMove.Remove(this, &MyGameManager::HandleControl_OnMove);
  }
}

void MyGameManager::GetAdIntExtraParams() {
  AdControl::Instance().GetAdIntExtraParams("level_win", [this](const std::string& text) { OnWinExtraParams(text); });
}

void MyGameManager::OnWinExtraParams(const std::string& text) {
  plat::Log("胜利插屏信息：" + text);
  winExtraParams = text;
  winPacingValid = false;
  if (!text.empty()) {
    // The host sends "<start><separator><interval>", one digit each. Anything else (too short, a
    // non-digit, an interval of 0) cannot be read; it is ignored like an empty text, so every win
    // may show the interstitial and nothing divides by zero.
    if (text.size() >= 3 && IsDigit(text[0]) && IsDigit(text[2]) && text[2] != '0') {
      winStart = text[0] - '0';
      winInterval = text[2] - '0';
      winPacingValid = true;
    } else {
      plat::Log("level_win pacing text \"" + text + "\" is not <digit><separator><digit 1-9>; ignored");
    }
  }
  AdControl::Instance().GetAdIntExtraParams("level_fail", [this](const std::string& t) { OnFailExtraParams(t); });
}

void MyGameManager::OnFailExtraParams(const std::string& text) { plat::Log("失败插屏信息：" + text); }

bool MyGameManager::HaveWinIntAd(int level) const {
  if (!winExtraParams || winExtraParams->empty() || !winPacingValid) return true;
  return level >= winStart && level % winInterval == 0;
}
