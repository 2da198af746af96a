// The rule of the puzzle: after every landing, each rope that crosses no other rope is handed to
// its contact test; ropes that pass leave and report back here. A freed rope lying across the
// wrap of two ropes wound round each other on either side of it (the board's braid can pull it
// out one way only) is not held by its contacts: it is unlinked from every rope, and whether the
// turn brushes it one step after the landing is a hair the physics does not decide the same way
// twice.
#include <algorithm>

#include "board/feedback.h"
#include "board/rope_handle_control.h"
#include "board/runtime_rope.h"
#include "game/hint.h"
#include "game/tutorial_guide.h"
#include "rules/board_rules.h"
#include "rules/level_rows.h"
#include "game/my_game_manager.h"
#include "rules/permutation_and_combination.h"
#include "platform/audio/audio.h"
#include "platform/pool/effect_pool.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "player/ad_control.h"

namespace {

constexpr float kShakeGap = 0.5f;
constexpr float kEffectLife = 2.0f;
constexpr int kWinEffectPoint = 2;

bool Contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

void AddOnce(std::vector<int>& v, int x) {
  if (!Contains(v, x)) v.push_back(x);
}

}  // namespace

void MyGameManager::HandleControl_OnDown() {
  counter = 0;
  intersectionRope.clear();
  const auto& heads = handleControl->heads;
  const auto& ends = handleControl->ends;
  // The landed end went from the point it was lifted from in front of every end between (a drag
  // to and fro in front adds nothing more); the other ends rest where they are.
  const BoardMove landed{handleControl->RopeOfEnd(handleControl->LiftedEnd()), handleControl->LiftPoint(),
                         handleControl->LastLandingPoint()};
  if (landed.rope >= 0 && landed.from >= 0 && landed.to >= 0)
    braid.Carry(tutorial::EndsOnBoard(*handleControl, currRopes), landed);
  // Judged where the heads and ends are now, by the rules' own pair walk.
  auto segment = [&](int id) -> std::optional<RopeSegment> {
    const auto k = static_cast<std::size_t>(id);
    return RopeSegment{heads[k]->transform().Position(), ends[k]->transform().Position()};
  };
  WalkCrossingPairs(ropeIds, segment, [this](int id) { AddOnce(intersectionRope, id); });
  std::vector<int> sorted = currRopes;
  std::sort(sorted.begin(), sorted.end());
  for (int id : sorted)
    if (!Contains(intersectionRope, id)) ropes[static_cast<std::size_t>(id)]->AddParticleCollision(braid.NotHolding(id));
  HintAtNextEnd(true);
}

void MyGameManager::RemoveRope(int id) {
  auto it = std::find(currRopes.begin(), currRopes.end(), id);
  if (it != currRopes.end()) currRopes.erase(it);
  braid.Remove(id);
  counter += 1;
  if (currRopes.size() >= 2) {
    ropeIds = PermutationAndCombination<int>::GetCombination(currRopes, 2).value_or(std::vector<std::vector<int>>{});
    plat::AudioPlayer::Current().Play("wanc");
  } else if (currRopes.size() == 1) {
    ropeIds.clear();
  } else {
    OnWin.Invoke();
    if (isChallengeLevel && challengeLevelConfig && challengeLevelConfig->challengeType() == 1)
      stepCounting_.Disconnect();
    if (pool && handleControl->points.size() > kWinEffectPoint) {
      glm::vec3 at = handleControl->points[kWinEffectPoint]->transform().Position();
      pool->Despawn(pool->Spawn("effect_shengli", at, glm::vec3(-90.0f, 0.0f, 0.0f)), kEffectLife);
    }
    plat::AudioPlayer::Current().Play("wancall");
    RemoveHint();
    handleControl->isMoving = true;
  }
  if (counter > 1) OnRopeHint.Invoke(counter);
  if (IsVibratorOn()) RopeShake();
}

void MyGameManager::RopeShake() {
  if (tween && tween->IsPlaying()) return;
  AdControl::Instance().CallShake();
  tween = plat::Tweens().Value(0.0f, 1.0f, kShakeGap, [](float) {});
  tween->OnComplete([] { AdControl::Instance().CallShake(); });
}
