// Start-up, level loads, restart, skip and the skin updates of the level manager. The crossing
// rule is in my_game_manager_rules.cpp, challenges and pacing in my_game_manager_challenge.cpp.
#include "game/my_game_manager.h"

#include "board/rope_handle_control.h"
#include "board/runtime_rope.h"
#include "game/gang.h"
#include "game/hint.h"
#include "game/tutorial_guide.h"
#include "rules/board_layout.h"
#include "rules/level_rows.h"
#include "rules/permutation_and_combination.h"
#include "platform/engine/fatal.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/pool/effect_pool.h"
#include "platform/rope/blueprint.h"
#include "platform/gui/screens.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_loader.h"
#include "player/ad_control.h"
#include "player/my_game_info.h"

namespace {

// The win and restart flows end with the main view, reached through the screens' link.
void ShowMainViewIfClosed() {
  if (!plat::gui::IsWindowOpen("MainView")) plat::gui::ShowWindow("MainView");
}

constexpr int kTutorialLevel = 1;
constexpr int kRandomLevelFloor = 15;

// The board objects are part of the scene's contract; a scene without one is bad data.
template <class T>
T* RequiredComponent(const std::string& path, const char* type) {
  plat::GameObject* obj = plat::Scene::Current().Find(path);
  T* c = obj ? obj->GetComponent<T>() : nullptr;
  if (!c) throw plat::DataError("scenes/board.json: object \"" + path + "\" with a " + type + " is missing");
  return c;
}

}  // namespace

void MyGameManager::OnInit() {
  handleControl = RequiredComponent<RopeHandleControl>("Floor", "RopeHandleControl");
  gang = RequiredComponent<Gang>("Gang", "Gang");
  pool = plat::EffectPool::Find("Effects");
  ropes.clear();
  for (int k = 1; k <= 4; ++k)
    ropes.push_back(RequiredComponent<RuntimeRope>("UluSolver/Rope" + std::to_string(k), "RuntimeRope"));
  // Everything below refers to the board of this scene only; a tutorial pointer or a timer of an
  // earlier board (tests build one scene after another) must not leak into it.
  hint = nullptr;
  tween.reset();
  stepTimer.reset();
  if (handleControl) pressLink_ = handleControl->OnDown.Connect(this, &MyGameManager::HandleControl_OnDown);
  intersectionRope.clear();
  LoadLevel(MyGameInfo::Instance().currLevel());
  UpdataSkin();
  UpdataPin();
  UpdataGang();
  GetAdIntExtraParams();
}

void MyGameManager::PlaceBar(int type) {
  if (gang) gang->transform().SetPosition(BoardLayout::BarPosition(type));
}

void MyGameManager::SetUpBoard(int ropeNumber, const std::vector<int>& shapes, int type, bool logShapes) {
  ++boardSerial_;
  currRopes.clear();
  handleControl->DropLift();
  handleControl->inputHeld = false;  // the main window holds a time challenge until its clock runs
  handleControl->CheckHandle();
  handleControl->SetHeadPoints(ropeNumber);
  for (int d = 0; d < 4; ++d) {
    RuntimeRope* r = ropes[static_cast<std::size_t>(d)];
    if (d < ropeNumber) {
      int shape = shapes[static_cast<std::size_t>(d)];
      if (logShapes) plat::Log(std::to_string(shape));
      r->gameObject().SetActive(true);
      currRopes.push_back(d);
      r->ReSetRope(shape, type);
    } else {
      r->gameObject().SetActive(false);
    }
  }
  ropeIds = PermutationAndCombination<int>::GetCombination(currRopes, 2).value_or(std::vector<std::vector<int>>{});
  std::vector<std::vector<glm::vec3>> restShapes;
  for (int d = 0; d < ropeNumber && d < 4; ++d) restShapes.push_back(ropes[static_cast<std::size_t>(d)]->blueprint->positions);
  braid.Reset(restShapes);
}

void MyGameManager::LoadLevel(int level) {
  MyGameInfo& info = MyGameInfo::Instance();
  if (level > info.maxLevel) {
    level = plat::RandomRange(kRandomLevelFloor, info.maxLevel);
    info.SetCurrLevel(level);
  }
  std::shared_ptr<const LevelsConfig> row = info.GetLevelConfig(level);
  // A stored level with no row (0 or below from a damaged or edited save) would otherwise give a
  // board without ropes on every start and every restart: the player starts over at level 1.
  if (!row && level != kTutorialLevel) {
    plat::Log("MyGameManager: no level row " + std::to_string(level) + "; loading level 1");
    info.SetCurrLevel(kTutorialLevel);
    row = info.GetLevelConfig(kTutorialLevel);
  }
  if (!row) {
    plat::Log("MyGameManager: no level row " + std::to_string(kTutorialLevel));
    return;
  }
  levelConfig = row;
  if (stepTimer) stepTimer->Kill();
  PlaceBar(levelConfig->type());
  SetUpBoard(levelConfig->ropeNumber(), levelConfig->levelConfig(), levelConfig->type(), false);
  counter = 0;
  isChallengeLevel = false;
  stepCounting_.Disconnect();
  // The pointer belongs to one attempt at level 1: a restart replaces it and a skip to the next
  // level takes it away, instead of leaving a pointer on a board it does not belong to.
  RemoveHint();
  if (levelConfig->level() == kTutorialLevel) {
    plat::GameObject& obj = plat::InstantiatePrefab(plat::Scene::Current(), "Prefabs/Hint");
    hint = obj.GetComponent<Hint>();
    HintAtNextEnd(false);
    AdControl::Instance().SendEvent("ShowGuideStep");
  }
  handleControl->isMoving = false;
  AdControl::Instance().ShowBanner();
  OnLevelLoaded.Invoke();
}

void MyGameManager::ReStart() {
  if (isChallengeLevel) {
    ShowMainViewIfClosed();
    if (challengeLevelConfig && challengeLevelConfig->challengeType() == 1)
      stepCounting_.Disconnect();
    LoadChallengeLevel(curChallengeLevel);
  } else {
    LoadLevel(MyGameInfo::Instance().currLevel());
    ShowMainViewIfClosed();
  }
}

void MyGameManager::NextLevel() {
  MyGameInfo& info = MyGameInfo::Instance();
  {
    auto step = MyGameInfo::BeginStep();
    info.SetCurrLevel(plat::SaturatingAdd(info.currLevel(), 1));
    info.SetPlayerLevel(plat::SaturatingAdd(info.playerLevel(), 1));
    step.Commit();
  }
  LoadLevel(info.currLevel());
  ShowMainViewIfClosed();
}

void MyGameManager::UpdataSkin() {
  int skin = MyGameInfo::Instance().currSkin();
  // A skin number with no material (a damaged or edited save) must not stop every launch. A
  // material file that exists but is broken is still bad data and stops the game.
  if (!RuntimeRope::HasMaterial(skin)) {
    plat::Log("MyGameManager: no rope skin " + std::to_string(skin) + "; showing skin 0");
    skin = 0;
  }
  for (RuntimeRope* r : ropes)
    if (r) r->ChangeMaterial(skin);
  ChangeColor();
}

void MyGameManager::UpdataPin() {
  if (handleControl) handleControl->ChangePin(MyGameInfo::Instance().currPin());
  ChangeColor();
}

void MyGameManager::UpdataGang() {
  if (gang) gang->SetGang(MyGameInfo::Instance().currGang());
  ChangeColor();
}

void MyGameManager::ChangeColor() {
  for (RuntimeRope* r : ropes)
    if (r) r->ChangeColor();
}

void MyGameManager::RemoveHint() {
  if (!hint) return;
  plat::Scene::Current().Destroy(hint->gameObject());
  hint = nullptr;
}

bool MyGameManager::HintShown() const {
  return levelConfig && levelConfig->level() == kTutorialLevel && hint && handleControl && !isChallengeLevel;
}

void MyGameManager::HintNext() {
  if (!HintShown()) return;
  const BoardRules rules = tutorial::RulesOf(*handleControl, levelConfig->ropeNumber());
  const int rope = handleControl->RopeOfEnd(handleControl->LiftedEnd());
  const int point = rope >= 0 ? tutorial::PointFor(rules, tutorial::EndsOnBoard(*handleControl, currRopes), rope) : -1;
  if (point >= 0) hint->PointAt(handleControl->points[static_cast<std::size_t>(point)]->transform().Position());
}

void MyGameManager::HintAtNextEnd(bool afterLanding) {
  if (!HintShown()) return;
  const BoardRules rules = tutorial::RulesOf(*handleControl, levelConfig->ropeNumber());
  BoardRules::Ends ends = tutorial::EndsOnBoard(*handleControl, currRopes);
  if (afterLanding && rules.IsValid(ends)) ends = rules.Land(ends);
  const int rope = tutorial::EndToLift(rules, ends);
  hint->gameObject().SetActive(rope >= 0);
  if (rope >= 0) hint->SetObj(handleControl->ends[static_cast<std::size_t>(rope)]);
}
