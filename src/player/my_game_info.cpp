#include "player/my_game_info.h"

#include <limits>

#include "platform/engine/datetime.h"
#include "platform/engine/log.h"
#include "platform/engine/saturating.h"
#include "platform/prefs/prefs.h"

bool MyGameInfo::isVedioing = true;

namespace {

constexpr int kChallengeLevelCount = MyGameInfo::kChallengeCount;

constexpr int kIntMax = std::numeric_limits<int>::max();
// The bars are full at 100 and emptied when the next window opens; a stop in between leaves a
// value up to 100 plus one level's step (a sheet gives at most a few dozen).
constexpr int kMaxStoredProgress = 1000;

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
  PayPendingReward();
  step.Commit();
}

// ---- properties

int MyGameInfo::StoredInt(const std::string& key, int fallback, int lo, int hi) const {
  // The game writes these counters only as integers: a text in their place is damage too.
  if (Store().HoldsText(key)) {
    if (reportedDamaged_.insert(key).second)
      plat::Log("Preferences: " + key + " holds a text, not a number (damaged); using " + std::to_string(fallback));
    return fallback;
  }
  int v = Store().GetInt(key, fallback);
  if (v >= lo && v <= hi) return v;
  if (reportedDamaged_.insert(key).second)
    plat::Log("Preferences: " + key + " holds " + std::to_string(v) + ", outside " + std::to_string(lo) + ".." +
              std::to_string(hi) + " (damaged); using " + std::to_string(fallback));
  return fallback;
}

int MyGameInfo::Golds() const { return StoredInt("golds", 0, 0, kIntMax); }
void MyGameInfo::SetGolds(int value) {
  Store().SetInt("golds", value);
  UpdataGolds.Invoke();
}
int MyGameInfo::keys() const { return StoredInt("keys", 0, 0, kIntMax); }
void MyGameInfo::SetKeys(int value) { Store().SetInt("keys", value); }
int MyGameInfo::KeyProgress() const { return StoredInt("keyPro", 0, 0, kMaxStoredProgress); }
void MyGameInfo::SetKeyProgress(int value) { Store().SetInt("keyPro", value); }
int MyGameInfo::BoxProgress() const { return StoredInt("boxPro", 0, 0, kMaxStoredProgress); }
void MyGameInfo::SetBoxProgress(int value) { Store().SetInt("boxPro", value); }
int MyGameInfo::PendingReward() const { return StoredInt("winReward", 0, 0, kIntMax); }
void MyGameInfo::SetPendingReward(int value) {
  // Kept absent while nothing is owed, so a save without a win in flight holds no extra key.
  if (value == 0) {
    if (Store().HasKey("winReward")) Store().DeleteKey("winReward");
    return;
  }
  Store().SetInt("winReward", value);
}

void MyGameInfo::PayPendingReward() {
  const int owed = PendingReward();
  if (Store().HasKey("winReward")) SetPendingReward(0);
  if (owed == 0) return;
  plat::Log("MyGameInfo: the last run stopped before its result window paid " + std::to_string(owed) +
            " gold; paid now");
  SetGolds(plat::SaturatingAdd(Golds(), owed));
}
// A level without a row (0, negative, past the table) is the level manager's to report and replace.
// Any number is the level manager's to judge; only a text is reported here.
int MyGameInfo::currLevel() const { return StoredInt("currLevel", 1, std::numeric_limits<int>::min(), kIntMax); }
void MyGameInfo::SetCurrLevel(int value) { Store().SetInt("currLevel", value); }
int MyGameInfo::playerLevel() const { return StoredInt("playerLevel", 1, 1, kIntMax); }
void MyGameInfo::SetPlayerLevel(int value) {
  // The level and the challenge it opens are one step.
  auto step = BeginStep();
  Store().SetInt("playerLevel", value);
  // Only challenges that exist open: past the last one a tenth level adds no key, so the store
  // stays the same size however long the player plays.
  if (value % 10 == 0 && value / 10 <= kChallengeLevelCount) SetChallengeLevelState(value / 10, 2);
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
int MyGameInfo::IsColourSafe() const { return Store().GetInt("colourSafe", 0) == 1 ? 1 : 0; }
void MyGameInfo::SetIsColourSafe(int value) { Store().SetInt("colourSafe", value == 1 ? 1 : 0); }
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

int MyGameInfo::GetChallengeLevelState(int level) const {
  if (level < 1 || level > kChallengeLevelCount) return 0;
  return StoredInt(Key("challengeLevelState", level), 0, -1, 2);
}
void MyGameInfo::SetChallengeLevelState(int level, int state) {
  if (level < 1 || level > kChallengeLevelCount) return;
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
