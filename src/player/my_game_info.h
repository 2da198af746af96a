// The player's lasting progress: gold, keys and the two progress bars, the level counters, owned
// and selected skins, challenge results, the vibration switch, the first-start marker and the
// once-a-day markers. Nothing is cached: every getter reads the current preference store and
// every setter writes it, so all readers agree and nothing needs saving at exit.
//
// Properties are a getter with the property's name and a setter named Set + the name with a
// capital first letter:  info.Golds(), info.SetGolds(10);  info.currLevel(), info.SetCurrLevel(3).
//
// A stored counter outside the range the game itself can write (negative gold, a level below 1,
// a challenge state that does not exist) is damaged input: its getter logs that once and gives
// the default, and the next write replaces it. Challenge states exist for challenges 1 to 14 only.
//
// Also owns the level data loader and the two row lookups the game uses.
#pragma once

#include <array>
#include <functional>
#include <set>
#include <memory>
#include <string>
#include <string_view>

#include <glm/vec4.hpp>

#include "rules/level_rows.h"
#include "rules/singleton.h"
#include "platform/engine/event.h"
#include "platform/engine/saturating.h"  // callers add to the counters with SaturatingAdd
#include "platform/prefs/prefs.h"
#include "platform/sheets/sheets.h"

class MyGameInfo : public Singleton<MyGameInfo> {
 public:
  using ChangeGolds = plat::Event<>;

  // Raised after every write of Golds, also when the value did not change.
  ChangeGolds UpdataGolds;

  // Colour of rope id i (red, green, blue, alpha in 0..1).
  std::array<glm::vec4, 7> ropeColors = {
      glm::vec4(250 / 255.0f, 129 / 255.0f, 18 / 255.0f, 1.0f),  // FA8112
      glm::vec4(254 / 255.0f, 195 / 255.0f, 51 / 255.0f, 1.0f),  // FEC333
      glm::vec4(52 / 255.0f, 255 / 255.0f, 255 / 255.0f, 1.0f),  // 34FFFF
      glm::vec4(250 / 255.0f, 21 / 255.0f, 0.0f, 1.0f),          // FA1500
      glm::vec4(0.0f, 128 / 255.0f, 159 / 255.0f, 1.0f),         // 00809F
      glm::vec4(58 / 255.0f, 174 / 255.0f, 188 / 255.0f, 1.0f),  // 3AAEBC
      glm::vec4(24 / 255.0f, 64 / 255.0f, 221 / 255.0f, 1.0f),   // 1840DD
  };

  // The colour-safe look (a setting, off by default): rope ids 0..3 take these colours, chosen to
  // stay apart under protanopia, deuteranopia and tritanopia (tools/colour_check/palette.py), and
  // each rope id wears its own mark. Orange and red of the table were the pair that merged; red
  // gives way to purple and orange turns deeper, yellow and cyan stay.
  std::array<glm::vec4, 4> colourSafeRopeColors = {
      glm::vec4(213 / 255.0f, 94 / 255.0f, 0.0f, 1.0f),           // D55E00
      glm::vec4(255 / 255.0f, 225 / 255.0f, 77 / 255.0f, 1.0f),   // FFE14D
      glm::vec4(52 / 255.0f, 255 / 255.0f, 255 / 255.0f, 1.0f),   // 34FFFF
      glm::vec4(139 / 255.0f, 31 / 255.0f, 168 / 255.0f, 1.0f),   // 8B1FA8
  };
  int IsColourSafe() const;  // 1 on, 0 off (stored as "colourSafe")
  void SetIsColourSafe(int value);

  // The level data loader; its sheets are loaded by OnInit.
  plat::SheetLoader sheetLoader;

  // The highest normal level in the table.
  int maxLevel = 80;

  // True while a rewarded video plays; true from process start until start-up clears it.
  static bool isVedioing;

  MyGameInfo();

  // Loads the level sheets, then marks bar 0, rope skin 0 and pin 0 as owned (every start).
  // Throws plat::DataError when a sheet is missing or bad.
  void OnInit();

  // ---- properties
  int Golds() const;
  void SetGolds(int value);  // then raises UpdataGolds
  int keys() const;
  void SetKeys(int value);
  int KeyProgress() const;  // chest progress, 0..100
  void SetKeyProgress(int value);
  int BoxProgress() const;  // gift progress, 0..100
  void SetBoxProgress(int value);
  // The gold of a won level or challenge whose result window has not paid it yet ("winReward"):
  // stored with the win, cleared with the payment, so a game stopped on the result window (a
  // kill, a crash, the system ending the app during the video) pays it at the next start.
  int PendingReward() const;
  void SetPendingReward(int value);
  // Start-up: pays a reward the last run left unpaid (the plain amount), one log line.
  void PayPendingReward();
  int currLevel() const;
  void SetCurrLevel(int value);
  int playerLevel() const;
  void SetPlayerLevel(int value);  // a multiple of 10 opens challenge value/10 (state 2)
  int currSkin() const;
  void SetCurrSkin(int value);  // then MyGameManager re-applies the rope skin
  int currPin() const;
  void SetCurrPin(int value);  // then MyGameManager re-applies the pin skin
  int currGang() const;
  void SetCurrGang(int value);  // then MyGameManager re-applies the bar skin
  int IsVibrator() const;       // 1 vibrate, 0 off
  void SetIsVibrator(int value);
  int IsFristLogin() const;  // 0 until the first start-up sent its event, then 1
  void SetIsFristLogin(int value);

  // ---- owned items; ids are decimal texts ("0".."4" rope skins, "0".."5" pins, "0".."6" bars).
  // Owned means exactly 1 is stored.
  void UnlockSkin(std::string_view id);
  void UnlockPin(std::string_view id);
  void UnlockGang(std::string_view id);
  bool HaveSkin(std::string_view id) const;
  bool HavePin(std::string_view id) const;
  bool HaveGang(std::string_view id) const;

  // The challenge table holds challenges 1 to 14 (the challenge list shows 14); other numbers
  // read as locked and are never written.
  static constexpr int kChallengeCount = 14;
  // ---- challenges: state 0 locked, 2 open, 1 won, -1 failed; score text defaults to "0".
  int GetChallengeLevelState(int level) const;
  void SetChallengeLevelState(int level, int state);
  std::string ChallengeScore(int level) const;
  void SetChallengeScore(int level, std::string_view score);

  // ---- steps: several changes that only make sense together (a win counts the level, the
  // player level, a challenge and the bars; an opened chest spends the key and pays its prize; a
  // draw charges gold and unlocks a skin) go to the store as one transaction, so a kill keeps all
  // or none of them:   auto step = MyGameInfo::BeginStep(); ...setters...; step.Commit();
  // A step not committed (a handler stopped half-way) keeps nothing.
  static plat::PrefStore::Transaction BeginStep() { return plat::PrefStore::Transaction(plat::PrefStore::Current()); }

  // Start-up repair of a save that an older build split between two writes (see
  // my_game_info_repair.cpp for the rules); each repair is one log line. Runs in OnInit.
  void RepairSplitProgress();

  // ---- level rows, or none for a level without a row.
  std::shared_ptr<const LevelsConfig> GetLevelConfig(int level) const;
  std::shared_ptr<const ChallengeLevelsConfig> GetChallengeLevelsConfig(int level) const;

  // True when button clickId was already counted today (local calendar day); otherwise records
  // now under "click" + clickId and returns false. The marker is kept in LocalDateTime::ToText's
  // fixed form, so a change of the device's regional format cannot break it; a marker that does
  // not parse (edited, or from elsewhere) counts as not today and is rewritten.
  bool IsClick(int clickId);

  enum class SkinKind { Rope, Pin, Gang };
  // Told of each new skin selection, so the board shows it at once. The level manager, which
  // sits above the store, registers it (RegisterGameModule); unset, nobody is told.
  inline static std::function<void(SkinKind)> skinChanged;

 private:
  void NotifySkinChanged(SkinKind kind) {
    if (skinChanged) skinChanged(kind);
  }
  // The stored integer, or `fallback` (after one log line per key) when it is outside lo..hi.
  int StoredInt(const std::string& key, int fallback, int lo, int hi) const;
  mutable std::set<std::string, std::less<>> reportedDamaged_;
};
