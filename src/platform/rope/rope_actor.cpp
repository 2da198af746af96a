/*
 * Owns one rope in the solver's world, from its creation out of a blueprint to its removal.
 * Changes of particle count pass through RemapGroups before the attachments hear of them, because
 * they look up their particles in groups_. A rope_ of 0 or more implies that solver_ is set; most
 * methods do nothing or return an empty value otherwise.
 */
#include "platform/rope/rope_actor.h"

#include <algorithm>

#include "platform/engine/log.h"
#include "platform/rope/particle_attachment.h"
#include "platform/rope/rope_solver.h"
#include "platform/scene/game_object.h"

namespace plat {

void RopeActor::AttachToSolver() {
  if (solver_) return;
  solver_ = RopeSolver::FindFor(gameObject());
  if (solver_) solver_->Register(this);
}

void RopeActor::SetBlueprint(std::shared_ptr<const RopeBlueprint> bp) {
  // The old rope and its pins go first; a null blueprint therefore just clears.
  ClearBlueprint();
  if (!bp) return;
  blueprint_ = std::move(bp);
  groups_ = blueprint_->groups;
  AttachToSolver();
  if (!solver_) {
    Log("RopeActor \"" + gameObject().Path() + "\": no RopeSolver on it or above it, the rope is not simulated");
    return;
  }
  const Transform& t = transform();
  std::vector<glm::vec3> world(blueprint_->positions.size());
  for (std::size_t i = 0; i < world.size(); ++i) world[i] = t.TransformPoint(blueprint_->positions[i]);
  RopeDef def;
  def.capacity = blueprint_->capacity;
  def.radius = blueprint_->radius * radiusScale;
  def.spacing = blueprint_->spacing;
  def.mass = mass;
  def.bendCompliance = bendCompliance;
  def.phase = particlePhase;
  RopeWorld& w = solver_->World();
  rope_ = w.CreateRope(def, world, blueprint_->RestLength());
  // The world's own count decides: if it differs from activeCount, the groups must follow before
  // the attachments rebind.
  RemapGroups(blueprint_->activeCount, w.ActiveCount(rope_));
  if (!IsActiveAndEnabled()) w.SetRopeEnabled(rope_, false);
  solver_->RopeChanged(this);
  // Finds attachments that have not registered themselves yet; AddAttachment ignores the ones
  // already listed.
  for (auto* a : gameObject().GetComponents<ParticleAttachment>()) AddAttachment(a);
  for (auto* a : attachments_) a->Rebind();
}

void RopeActor::ClearBlueprint() {
  // Must run before the rope is destroyed, since attachments clear their pins through its id.
  for (auto* a : attachments_) a->Unpin();
  if (solver_ && rope_ >= 0) {
    solver_->World().DestroyRope(rope_);
    rope_ = -1;
    solver_->RopeChanged(this);
  }
  rope_ = -1;
  blueprint_.reset();
  groups_.clear();
}

// Shrinking from 40 to 38 turns index 39 into 37, keeps 0 to 36 and drops 37 and 38. Growing from
// 40 to 42 turns 39 into 41 and keeps the rest.
void RopeActor::RemapGroups(int oldActive, int newActive) {
  if (oldActive == newActive) return;
  // Particles come and go just before the head: the head keeps its role, indices below the
  // changed stretch stay, particles that were removed leave their groups.
  for (ParticleGroup& g : groups_) {
    std::vector<int> kept;
    kept.reserve(g.particles.size());
    for (int k : g.particles) {
      if (k == oldActive - 1)
        kept.push_back(newActive - 1);
      else if (k < std::min(oldActive, newActive) - 1)
        kept.push_back(k);
    }
    g.particles.swap(kept);
  }
}

int RopeActor::ActiveParticleCount() const {
  return solver_ && rope_ >= 0 ? solver_->World().ActiveCount(rope_) : 0;
}

glm::vec3 RopeActor::ParticlePosition(int index) const {
  const int p = SolverIndex(index);
  return p < 0 ? glm::vec3(0.0f) : solver_->World().Position(p);
}

void RopeActor::CopyPositions(std::vector<glm::vec3>& out) const {
  if (solver_ && rope_ >= 0)
    solver_->World().CopyPositions(rope_, out);
  else
    out.clear();
}

// A rope's particles are contiguous in the solver, so the index is an offset from its first one.
// Reserved but inactive particles give -1.
int RopeActor::SolverIndex(int index) const {
  if (!solver_ || rope_ < 0 || index < 0 || index >= ActiveParticleCount()) return -1;
  return solver_->World().FirstParticle(rope_) + index;
}

float RopeActor::Radius() const {
  if (solver_ && rope_ >= 0) return solver_->World().Radius(rope_);
  return blueprint_ ? blueprint_->radius * radiusScale : 0.0f;
}

float RopeActor::RestLength() const { return solver_ && rope_ >= 0 ? solver_->World().RestLength(rope_) : 0.0f; }

// Without a rope the length is dropped, not remembered for a later one.
void RopeActor::SetRestLength(float length) {
  if (!solver_ || rope_ < 0) return;
  RopeWorld& w = solver_->World();
  int before = w.ActiveCount(rope_);
  w.SetRestLength(rope_, length);
  int after = w.ActiveCount(rope_);
  // With an unchanged count, groups and pinned indices still hold.
  if (before == after) return;
  RemapGroups(before, after);
  for (auto* a : attachments_) a->OnRopeResized();
}

void RopeActor::OnEnable() {
  AttachToSolver();
  if (solver_ && rope_ >= 0) solver_->World().SetRopeEnabled(rope_, true);
}

void RopeActor::OnDisable() {
  if (solver_ && rope_ >= 0) solver_->World().SetRopeEnabled(rope_, false);
}

void RopeActor::OnDestroy() {
  ClearBlueprint();
  // Attachments destroyed after this actor must not call back into it.
  for (auto* a : attachments_) a->ForgetActor();
  attachments_.clear();
  if (solver_) solver_->Unregister(this);
  solver_ = nullptr;
}

void RopeActor::PrepareStep(float) {
  if (rope_ < 0 || !IsActiveAndEnabled()) return;
  RopeWorld& w = solver_->World();
  w.SetPhase(rope_, particlePhase);
  // Sent again before each step, so a changed radiusScale takes effect without a new blueprint.
  if (blueprint_) w.SetRadius(rope_, blueprint_->radius * radiusScale);
  for (auto* a : attachments_) a->PrepareStep();
}

void RopeActor::AddAttachment(ParticleAttachment* a) {
  if (std::find(attachments_.begin(), attachments_.end(), a) == attachments_.end()) attachments_.push_back(a);
}

void RopeActor::RemoveAttachment(ParticleAttachment* a) { std::erase(attachments_, a); }

}  // namespace plat
