#include "player/my_game_info.h"

#include "platform/engine/datetime.h"
#include "platform/engine/log.h"
#include "platform/prefs/prefs.h"

bool MyGameInfo::isVedioing = true;

namespace {

// The challenge table holds challenges 1 to 14 (the challenge list shows 14).
constexpr int kChallengeLevelCount = 14;

plat::PrefStore& Store() { return plat::PrefStore::Current(); }

std::string Key(std::string_view prefix, std::string_view id) { return std::string(prefix).append(id); }
std::string Key(std::string_view prefix, int n) { return std::string(prefix) + std::to_string(n); }

}  // namespace

MyGameInfo::MyGameInfo() {
  sheetLoader.Register<SnarlixConfig_LevelsConfig_Sheet, LevelsConfig>(kLevelsSheetPath, maxLevel);
  sheetLoader.Register<SnarlixConfig_ChallengeLevelsConfig_Sheet, ChallengeLevelsConfig>(kChallengeLevelsSheetPath,
                                                                                          kChallengeLevelCount);
}

void MyGameInfo::OnInit() {
  sheetLoader.Load();
  auto step = BeginStep();
  UnlockGang("0");
  UnlockSkin("0");
  UnlockPin("0");
  RepairSplitProgress();
  step.Commit();
}

// ---- properties

int MyGameInfo::Golds() const { return Store().GetInt("golds", 0); }
void MyGameInfo::SetGolds(int value) {
  Store().SetInt("golds", value);
  UpdataGolds.Invoke();
}
int MyGameInfo::keys() const { return Store().GetInt("keys", 0); }
void MyGameInfo::SetKeys(int value) { Store().SetInt("keys", value); }
int MyGameInfo::KeyProgress() const { return Store().GetInt("keyPro", 0); }
void MyGameInfo::SetKeyProgress(int value) { Store().SetInt("keyPro", value); }
int MyGameInfo::BoxProgress() const { return Store().GetInt("boxPro", 0); }
void MyGameInfo::SetBoxProgress(int value) { Store().SetInt("boxPro", value); }
int MyGameInfo::currLevel() const { return Store().GetInt("currLevel", 1); }
void MyGameInfo::SetCurrLevel(int value) { Store().SetInt("currLevel", value); }
int MyGameInfo::playerLevel() const { return Store().GetInt("playerLevel", 1); }
void MyGameInfo::SetPlayerLevel(int value) {
  // The level and the challenge it opens are one step.
  auto step = BeginStep();
  Store().SetInt("playerLevel", value);
  if (value % 10 == 0) SetChallengeLevelState(value / 10, 2);
  step.Commit();
}
int MyGameInfo::currSkin() const { return Store().GetInt("currSkin", 0); }
void MyGameInfo::SetCurrSkin(int value) {
  Store().SetInt("currSkin", value);
  NotifySkinChanged(SkinKind::Rope);
}
int MyGameInfo::currPin() const { return Store().GetInt("currPin", 0); }
void MyGameInfo::SetCurrPin(int value) {
  Store().SetInt("currPin", value);
  NotifySkinChanged(SkinKind::Pin);
}
int MyGameInfo::currGang() const { return Store().GetInt("currGang", 0); }
void MyGameInfo::SetCurrGang(int value) {
  Store().SetInt("currGang", value);
  NotifySkinChanged(SkinKind::Gang);
}
int MyGameInfo::IsVibrator() const { return Store().GetInt("vibrator", 0); }
void MyGameInfo::SetIsVibrator(int value) { Store().SetInt("vibrator", value); }
int MyGameInfo::IsFristLogin() const { return Store().GetInt("fristLogin", 0); }
void MyGameInfo::SetIsFristLogin(int value) { Store().SetInt("fristLogin", value); }

// ---- owned items: rope skins are keyed by the bare id, pins by "pin" + id, bars by "Gang" + id.

void MyGameInfo::UnlockSkin(std::string_view id) { Store().SetInt(Key("", id), 1); }
void MyGameInfo::UnlockPin(std::string_view id) { Store().SetInt(Key("pin", id), 1); }
void MyGameInfo::UnlockGang(std::string_view id) { Store().SetInt(Key("Gang", id), 1); }
bool MyGameInfo::HaveSkin(std::string_view id) const { return Store().GetInt(Key("", id), 0) == 1; }
bool MyGameInfo::HavePin(std::string_view id) const { return Store().GetInt(Key("pin", id), 0) == 1; }
bool MyGameInfo::HaveGang(std::string_view id) const { return Store().GetInt(Key("Gang", id), 0) == 1; }

// ---- challenges

int MyGameInfo::GetChallengeLevelState(int level) const { return Store().GetInt(Key("challengeLevelState", level), 0); }
void MyGameInfo::SetChallengeLevelState(int level, int state) {
  Store().SetInt(Key("challengeLevelState", level), state);
}
std::string MyGameInfo::ChallengeScore(int level) const { return Store().GetString(Key("challengeScore", level), "0"); }
void MyGameInfo::SetChallengeScore(int level, std::string_view score) {
  Store().SetString(Key("challengeScore", level), score);
}

// ---- level rows

std::shared_ptr<const LevelsConfig> MyGameInfo::GetLevelConfig(int level) const {
  return sheetLoader.Get<LevelsConfig>(level);
}
std::shared_ptr<const ChallengeLevelsConfig> MyGameInfo::GetChallengeLevelsConfig(int level) const {
  return sheetLoader.Get<ChallengeLevelsConfig>(level);
}

// ---- daily markers

bool MyGameInfo::IsClick(int clickId) {
  std::string key = Key("click", clickId);
  std::string text = Store().GetString(key, plat::LocalDateTime::Earliest().ToText());
  plat::LocalDateTime now = plat::LocalNow();
  auto last = plat::LocalDateTime::Parse(text);
  if (last && last->SameDay(now)) return true;
  // The marker only throttles analytics events, so an unreadable one (edited, or written in
  // another format) is simply treated as an old press and replaced.
  if (!last) plat::Log("daily marker " + key + " is unreadable; counting this press as the first of the day");
  Store().SetString(key, now.ToText());
  return false;
}
