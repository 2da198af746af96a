/*
 * Bridges scene objects and the rope simulation held in `world_`. Actors register here, and every
 * registration, removal or rope change rebuilds the particle table from scratch, so a lookup is a
 * single index. Step copies colliders and ceiling into the world before advancing it, then passes
 * its contacts on.
 */
#include "platform/rope/rope_solver.h"

#include <algorithm>

#include "platform/rope/rope_actor.h"
#include "platform/scene/collider.h"
#include "platform/scene/game_object.h"

namespace plat {

RopeSolver::RopeSolver() = default;

// OnDestroy may have run already; it leaves the actor list empty, so a second call does nothing.
RopeSolver::~RopeSolver() { OnDestroy(); }

void RopeSolver::OnDestroy() {
  for (RopeActor* a : actors_) a->ForgetSolver();
  actors_.clear();
  particleToActor_.clear();
}

RopeActor* RopeSolver::ParticleToActor(int particle) const {
  if (particle < 0 || particle >= static_cast<int>(particleToActor_.size())) return nullptr;
  return particleToActor_[particle];
}

void RopeSolver::Register(RopeActor* actor) {
  // Registering twice keeps one entry.
  if (std::find(actors_.begin(), actors_.end(), actor) == actors_.end()) actors_.push_back(actor);
  RebuildTable();
}

void RopeSolver::Unregister(RopeActor* actor) {
  std::erase(actors_, actor);
  RebuildTable();
}

void RopeSolver::RopeChanged(RopeActor*) { RebuildTable(); }

void RopeSolver::RebuildTable() {
  particleToActor_.assign(world_.ParticleSlots(), nullptr);
  for (RopeActor* a : actors_) {
    int rope = a->RopeId();
    if (!world_.IsRope(rope)) continue;
    int first = world_.FirstParticle(rope);
    // Spare slots are mapped too: first 10 and capacity 5 fill 10 to 14 even with three particles
    // active, so growth within capacity keeps its owner.
    for (int k = 0; k < world_.Capacity(rope); ++k) particleToActor_[first + k] = a;
  }
}

void RopeSolver::Step(float dt) {
  boxes_.clear();
  for (GameObject* obj : colliders) {
    if (!obj || obj->IsDestroyed() || !obj->ActiveInHierarchy()) continue;
    auto* box = obj->GetComponent<BoxCollider>();
    if (!box || !box->Enabled()) continue;
    const Transform& t = obj->transform();
    // Halved, then scaled per axis: size 2 at scale 3 gives a half extent of 3.
    boxes_.push_back(RopeBox{t.TransformPoint(box->center), t.Rotation(), box->size * 0.5f * t.LossyScale()});
  }
  // An unchanged list leaves sleeping ropes asleep; any difference wakes them all.
  world_.SetBoxes(boxes_);
  SolverDef& def = world_.Settings();
  def.ceilingEnabled = ceiling && !ceiling->IsDestroyed() && ceiling->ActiveInHierarchy();
  if (def.ceilingEnabled) def.ceilingHeight = ceiling->transform().Position().y;
  for (RopeActor* a : actors_) a->PrepareStep(dt);
  // Contacts cost a pass over every candidate pair, so they are gathered only for listeners.
  const bool listening = OnParticleCollision.HasSubscribers();
  world_.Step(dt, listening);
  if (listening) OnParticleCollision.Invoke(world_.Contacts());
}

RopeSolver* RopeSolver::FindFor(const GameObject& obj) {
  for (const GameObject* o = &obj; o; o = o->Parent())
    if (auto* s = o->GetComponent<RopeSolver>()) return s;
  return nullptr;
}

}  // namespace plat
