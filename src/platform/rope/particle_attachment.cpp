/*
 * Holds a group of rope particles at fixed offsets from a target object. Rebind takes the offsets
 * from where the particles are at that moment, and PrepareStep turns them back into world
 * positions for each step's pins. The solver is reached through the actor, so pins can be cleared
 * only while the actor still has its rope.
 */
#include "platform/rope/particle_attachment.h"

#include "platform/rope/rope_actor.h"
#include "platform/rope/rope_solver.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace plat {

RopeActor* ParticleAttachment::Actor() {
  if (!actor_) {
    actor_ = gameObject().GetComponent<RopeActor>();
    if (actor_) actor_->AddAttachment(this);
  }
  return actor_;
}

RopeWorld* ParticleAttachment::World() const {
  return actor_ && actor_->Solver() && actor_->RopeId() >= 0 ? &actor_->Solver()->World() : nullptr;
}

void ParticleAttachment::Awake() {
  Actor();
  // A destroyed target must not leave us holding a dangling pointer.
  targetGone_ = scene().OnObjectDestroyed.Connect([this](GameObject* o) {
    // SetTarget also rebinds, which frees the pinned particles.
    if (o == target_) SetTarget(nullptr);
  });
}

void ParticleAttachment::OnEnable() { Rebind(); }
// Target and group are kept, so enabling again rebinds with offsets measured afresh.
void ParticleAttachment::OnDisable() { Unpin(); }

void ParticleAttachment::OnDestroy() {
  // Unpin comes first because World() goes through actor_, which is cleared below.
  Unpin();
  targetGone_.Disconnect();
  if (actor_) actor_->RemoveAttachment(this);
  actor_ = nullptr;
}

void ParticleAttachment::SetTarget(GameObject* target) {
  target_ = target;
  Rebind();
}

void ParticleAttachment::SetParticleGroup(int groupIndex) {
  group_ = groupIndex < 0 ? -1 : groupIndex;
  Rebind();
}

void ParticleAttachment::SetAttachmentType(AttachmentType type) {
  type_ = type;
  Rebind();
}

void ParticleAttachment::Unpin() {
  if (RopeWorld* w = World())
    for (int p : pinned_) w->ClearPin(p);
  pinned_.clear();
  offsets_.clear();
  previous_.clear();
  bound_ = false;
}

void ParticleAttachment::Rebind() {
  Unpin();
  RopeActor* actor = Actor();
  RopeWorld* w = World();
  // World() is null without an actor, so the w test must precede the use of actor.
  if (!w || !target_ || group_ < 0 || group_ >= actor->GroupCount() || !IsActiveAndEnabled()) return;
  const Transform& t = target_->transform();
  const bool dynamic = type_ == AttachmentType::Dynamic;
  for (int k : actor->Groups()[group_].particles) {
    int p = actor->SolverIndex(k);
    if (p < 0) continue;
    glm::vec3 pos = w->Position(p);
    pinned_.push_back(p);
    offsets_.push_back(t.InverseTransformPoint(pos));
    previous_.push_back(pos);
    // Start and end are equal, so binding itself moves nothing.
    w->SetPin(p, pos, pos, dynamic, compliance);
  }
  bound_ = !pinned_.empty();
}

void ParticleAttachment::OnRopeResized() {
  if (!bound_) return;
  const auto& particles = actor_->Groups()[group_].particles;
  if (particles.size() != pinned_.size()) {
    Rebind();
    return;
  }
  // Offsets stay and only indices shift: when 40 particles become 42, a pinned head goes from
  // first + 39 to first + 41.
  for (std::size_t i = 0; i < particles.size(); ++i) pinned_[i] = actor_->SolverIndex(particles[i]);
}

void ParticleAttachment::PrepareStep() {
  RopeWorld* w = World();
  if (!bound_ || !w || !target_) return;
  const Transform& t = target_->transform();
  const bool dynamic = type_ == AttachmentType::Dynamic;
  for (std::size_t i = 0; i < pinned_.size(); ++i) {
    glm::vec3 now = t.TransformPoint(offsets_[i]);
    w->SetPin(pinned_[i], previous_[i], now, dynamic, compliance);
    // The next step's path starts where this one ended.
    previous_[i] = now;
  }
}

}  // namespace plat
