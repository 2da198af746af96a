// One rope of the board: sets its rope actor up for each level, runs the one-shot contact test
// that lets an untangled rope leave, and plays the leaving (floor end released, reeled in towards
// the bar, rope and head gone).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/event.h"
#include "platform/rope/rope_solver.h"
#include "platform/scene/component.h"
#include "platform/tween/tween.h"

namespace plat {
class EffectPool;
class GameObject;
class ParticleAttachment;
class RopeActor;
class RopeCursor;
class RopeMeshBuilder;
struct RopeBlueprint;
}  // namespace plat
class RopeHandleControl;

class RuntimeRope : public plat::Component {
 public:
  plat::RopeActor* rope = nullptr;
  std::shared_ptr<const plat::RopeBlueprint> blueprint;
  plat::RopeMeshBuilder* ropeRenderer = nullptr;
  plat::RopeCursor* cursor = nullptr;
  plat::ParticleAttachment* attachmentStart = nullptr;  // the head end (last particle group)
  plat::ParticleAttachment* attachmentEnd = nullptr;    // the floor end (first particle group)
  std::string ropeName;
  plat::RopeSolver* solver = nullptr;
  int ropeId = 0;
  RopeHandleControl* handle = nullptr;
  bool hasCollision = false;
  bool isRemove = false;
  bool isShou = false;
  plat::EffectPool* pool = nullptr;

  // For observers (the headless driver): the contact test was armed / the rope left the board.
  plat::Event<int> OnArmed;
  plat::Event<int> OnRemoved;

  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void Update() override;

  void ReSetRope(int ropeNum, int type);
  // Arms the contact test for the next solver step. Contacts with the ropes in `notHeldBy` (a
  // mask by rope id) do not hold this rope: it lies across a wrap (the level manager's braid).
  // The other side of such a pair is unaffected: their own tests still count this rope.
  void AddParticleCollision(unsigned notHeldBy = 0);
  void RemoveParticleCollision();
  // Rope skin id's material; throws DataError when it is missing or broken.
  void ChangeMaterial(int id);
  static std::string MaterialPath(int id);
  static bool HasMaterial(int id);  // the skin's material file exists
  void ChangeColor();

  // The contact test is armed and waits for the next solver step.
  bool IsArmed() const { return armed; }
  static std::string BlueprintPath(const std::string& ropeName, int ropeNum, int type);

 private:
  void AddHandle();
  void ChangeRopeLength(float len);
  void Solver_OnParticleCollision(const std::vector<plat::Contact>& contacts);
  void RemoveRope();
  void FinishReelIn();
  plat::GameObject* End() const;
  plat::GameObject* Head() const;

  plat::TweenPtr lengthTween;
  bool armed = false;
  unsigned notHeldBy_ = 0;
  plat::Connection contactTest_;  // the solver's next step, while armed
};
