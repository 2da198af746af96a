// Challenge levels (time or step limit) and the host-configured pacing of the win interstitial.
#include <string_view>
#include <vector>

#include "board/rope_handle_control.h"
#include "board/runtime_rope.h"
#include "rules/level_rows.h"
#include "game/my_game_manager.h"
#include "platform/engine/log.h"
#include "platform/host/host_message.h"
#include "player/ad_control.h"
#include "player/android_control.h"
#include "player/my_game_info.h"

namespace {

constexpr float kStepVerdictDelay = 0.2f;
constexpr float kOneFrame = 1.0f / 60.0f;

// The text split into its characters (UTF-8 sequences); a byte that starts no valid sequence
// counts as one character of its own, so nothing outside the text is ever read.
std::vector<std::string_view> Characters(std::string_view text) {
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t n = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
    std::size_t len = 1;
    while (len < n && i + len < text.size() && (static_cast<unsigned char>(text[i + len]) & 0xC0) == 0x80) ++len;
    if (len != n) len = 1;  // a cut or broken sequence: its first byte alone
    out.push_back(text.substr(i, len));
    i += len;
  }
  return out;
}

// One ASCII digit as a whole character, or -1.
int Digit(std::string_view c) { return c.size() == 1 && c[0] >= '0' && c[0] <= '9' ? c[0] - '0' : -1; }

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
  stepCounting_.Disconnect();
  if (row.challengeType() == 1) {
    stepCounting_ = handleControl->OnMove.Connect(this, &MyGameManager::HandleControl_OnMove);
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
    stepCounting_.Disconnect();
  }
}

void MyGameManager::GetAdIntExtraParams() {
  AdControl::Instance().GetAdIntExtraParams("level_win", [this](const std::string& text) { OnWinExtraParams(text); });
}

void MyGameManager::OnWinExtraParams(const std::string& text) {
  // The host may send these texts as often and as long as it likes: rate-limited, and cut short.
  AndroidControl::Instance().LogAnswerEffect("胜利插屏信息：" + plat::LogExcerpt(text));
  winExtraParams = text;
  winPacingValid = false;
  if (!text.empty()) {
    // The host sends "<start><separator><interval>", one digit each, read by characters: the
    // separator may be any character, a full-width comma ("3，2") as well as ",". Anything else
    // (too short, a non-digit, an interval of 0) cannot be read; it is ignored like an empty text,
    // so every win may show the interstitial and nothing divides by zero.
    const std::vector<std::string_view> chars = Characters(text);
    const int start = chars.size() >= 3 ? Digit(chars[0]) : -1;
    const int interval = chars.size() >= 3 ? Digit(chars[2]) : -1;
    if (start >= 0 && interval > 0) {
      winStart = start;
      winInterval = interval;
      winPacingValid = true;
    } else {
      AndroidControl::Instance().LogAnswerEffect("level_win pacing text \"" + plat::LogExcerpt(text) +
                                                 "\" is not <digit><separator><digit 1-9>; ignored");
    }
  }
  AdControl::Instance().GetAdIntExtraParams("level_fail", [this](const std::string& t) { OnFailExtraParams(t); });
}

void MyGameManager::OnFailExtraParams(const std::string& text) {
  AndroidControl::Instance().LogAnswerEffect("失败插屏信息：" + plat::LogExcerpt(text));
}

bool MyGameManager::HaveWinIntAd(int level) const {
  if (!winExtraParams || winExtraParams->empty() || !winPacingValid) return true;
  return level >= winStart && level % winInterval == 0;
}
