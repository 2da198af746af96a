// The level manager: owns the board of the level being played. It finds the board's objects
// once, sets the board up for a normal or a challenge level, keeps the ropes still on the board,
// decides crossings, removals, the win and the step-limit failure, and tells the screens through
// four events. It also applies the chosen rope, pin and bar skins.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/board_braid.h"
#include "rules/singleton.h"
#include "platform/engine/event.h"
#include "platform/tween/tween.h"

namespace plat {
class EffectPool;
}
class ChallengeLevelsConfig;
class Gang;
class Hint;
class LevelsConfig;
class RopeHandleControl;
class RuntimeRope;

class MyGameManager : public Singleton<MyGameManager> {
 public:
  using Wining = std::function<void()>;
  using RopeHint = std::function<void(int i)>;
  using ChallengeLevel = std::function<void(const ChallengeLevelsConfig& i)>;

  plat::Event<int> OnRopeHint;
  plat::Event<const ChallengeLevelsConfig&> OnchallengeLevel;
  plat::Event<> OnWin;
  plat::Event<> OnFail;
  std::vector<std::vector<int>> ropeIds;
  RopeHandleControl* handleControl = nullptr;
  std::vector<RuntimeRope*> ropes;
  Gang* gang = nullptr;
  std::vector<int> intersectionRope;
  std::vector<int> currRopes;
  std::shared_ptr<const ChallengeLevelsConfig> challengeLevelConfig;
  std::shared_ptr<const LevelsConfig> levelConfig;
  int counter = 0;
  int curChallengeLevel = 0;
  bool isChallengeLevel = false;
  int steps = 0;
  plat::EffectPool* pool = nullptr;
  Hint* hint = nullptr;
  std::optional<std::string> winExtraParams;
  int winStart = 0;
  int winInterval = 0;
  plat::TweenPtr tween;
  // The braid of the board being played: which freed ropes lie across a wrap at a landing.
  BoardBraid braid;

  bool IsChallengeLevel() const { return isChallengeLevel; }
  void SetIsChallengeLevel(bool v) { isChallengeLevel = v; }

  void OnInit();
  void LoadLevel(int level);
  void ReStart();
  void NextLevel();
  void UpdataSkin();
  void UpdataPin();
  void UpdataGang();
  void ChangeColor();
  void RemoveRope(int id);
  void LoadChallengeLevel(int level);
  bool HaveWinIntAd(int level) const;
  // On level 1, after a lift: the pointer goes to the point where the lifted end solves the board.
  void HintNext();
  // On level 1: the pointer goes to the end to lift next (after a landing: on the board as the
  // landing leaves it); hidden once nothing is left to move.
  void HintAtNextEnd(bool afterLanding);

  // For observers (the headless driver): raised at the end of every normal or challenge load.
  plat::Event<> OnLevelLoaded;
  // Counts the boards set up so far. Anything deferred that belongs to one board (the routing
  // after a win, a video asked for on it) keeps the number and acts only while it is unchanged.
  int BoardSerial() const { return boardSerial_; }

  // The answers to the two pacing requests (the host calls back into these).
  void OnWinExtraParams(const std::string& text);
  void OnFailExtraParams(const std::string& text);

 private:
  friend class Singleton<MyGameManager>;
  MyGameManager() = default;

  void HandleControl_OnDown();
  void HandleControl_OnMove();
  void RopeShake();
  void GetAdIntExtraParams();

  // Shared by both loads: bar, floor points, ropes, pairs.
  void SetUpBoard(int ropeNumber, const std::vector<int>& shapes, int type, bool logShapes);
  void PlaceBar(int type);
  void RemoveHint();
  bool HintShown() const;
  // The step-limit verdict, once the landing of the last step has finished and its contact tests
  // have run.
  void StepLimitVerdict();

  int boardSerial_ = 0;
  plat::TweenPtr stepTimer;
  plat::TweenPtr pendingLanding;  // the landing of the last step, while the verdict waits
  plat::Connection pressLink_;      // the handle controller's presses, from OnInit on
  plat::Connection stepCounting_;   // its moves, while a step challenge is played
  // Whether the pacing text could be read; a damaged one is ignored like an empty one.
  bool winPacingValid = false;
};
