/*
 * Sets a rope up from its blueprint, tests it once for contacts and takes it off the board when
 * nothing holds it. ReSetRope loads the shape, ties both ends and starts a length tween.
 * AddParticleCollision then subscribes to a solver step, whose handler disarms and either leaves
 * the rope lying or calls RemoveRope. RemoveRope merely starts the exit: Update shortens the rope
 * frame by frame until FinishReelIn hides it. The flags armed, isRemove and isShou keep these
 * phases apart, and ropeId indexes the ends, heads and head positions held by handle.
 */
#include "board/runtime_rope.h"

#include "board/feedback.h"
#include "board/handle_pin.h"
#include "board/handle_point.h"
#include "board/pin.h"
#include "board/rope_handle_control.h"
#include "board/board_links.h"
#include "platform/engine/engine.h"
#include "platform/engine/resources.h"
#include "platform/pool/effect_pool.h"
#include "platform/rope/rope.h"
#include "platform/scene/game_object.h"
#include "platform/scene/renderer.h"
#include "rules/board_layout.h"

namespace {

constexpr float kReelSpeed = 7.5f;       // units of rest length per second
constexpr float kReelDoneLength = 1.0f;  // below this the rope is gone
constexpr float kLengthTweenTime = 2.0f;
constexpr float kContactDistance = 0.01f;
constexpr float kEffectLife = 2.0f;
const glm::vec3 kEndInFront(0.0f, 0.0f, -BoardLayout::kEndToFirstParticle);  // the end object sits in front of particle 0

bool IsLong(int type) { return type == 1; }

}  // namespace

// For example, name "Rope1", ropeNum 12 and type 1 give "Blueprints/Long/Rope1/12"; a type other
// than 1 picks the Short folder.
std::string RuntimeRope::BlueprintPath(const std::string& name, int ropeNum, int type) {
  return std::string(IsLong(type) ? "Blueprints/Long/" : "Blueprints/Short/") + name + "/" + std::to_string(ropeNum);
}

plat::GameObject* RuntimeRope::End() const {
  if (!handle || ropeId < 0 || static_cast<std::size_t>(ropeId) >= handle->ends.size()) return nullptr;
  return handle->ends[static_cast<std::size_t>(ropeId)];
}

plat::GameObject* RuntimeRope::Head() const {
  if (!handle || ropeId < 0 || static_cast<std::size_t>(ropeId) >= handle->heads.size()) return nullptr;
  return handle->heads[static_cast<std::size_t>(ropeId)];
}

void RuntimeRope::Awake() {
  ropeName = gameObject().Name();
  rope = gameObject().GetComponent<plat::RopeActor>();
  ropeRenderer = gameObject().GetComponent<plat::RopeMeshBuilder>();
  cursor = gameObject().GetComponent<plat::RopeCursor>();
  if (rope) rope->particlePhase = ropeId;
  auto attachments = gameObject().GetComponents<plat::ParticleAttachment>();
  if (attachments.size() >= 2) {
    // The static attachment becomes the head end, whatever order the two were added in. ReSetRope
    // uses both pointers unchecked, so the rope object has to carry two attachments.
    bool firstIsStatic = attachments[0]->attachmentType() == plat::ParticleAttachment::AttachmentType::Static;
    attachmentStart = firstIsStatic ? attachments[0] : attachments[1];
    attachmentEnd = firstIsStatic ? attachments[1] : attachments[0];
  }
}

void RuntimeRope::Start() { pool = plat::EffectPool::Find("Effects"); }

// A rope switched off must not be judged by a later solver step.
void RuntimeRope::OnDisable() { RemoveParticleCollision(); }

void RuntimeRope::ReSetRope(int ropeNum, int type) {
  plat::GameObject* end = End();
  plat::GameObject* head = Head();
  // A reel-in or a contact test still running belongs to the board being replaced: both end
  // here, so the rope is back at its playing length with nothing left acting on it.
  isShou = false;
  RemoveParticleCollision();
  if (lengthTween) lengthTween->Kill();

  // Skipped after a finished reel-in, which has already cleared the blueprint.
  if (rope->HasBlueprint()) {
    rope->ClearBlueprint();
    ropeRenderer->SetEnabled(false);
    if (head) head->SetActive(false);
    attachmentEnd->ClearParticleGroup();
    attachmentStart->ClearParticleGroup();
    attachmentStart->ClearTarget();
  }
  blueprint = plat::RopeBlueprint::Load(BlueprintPath(ropeName, ropeNum, type));
  ropeRenderer->thicknessScale = IsLong(type) ? 1.3f : 1.5f;
  if (end) end->SetActive(true);
  if (head) head->SetActive(true);
  if (end) end->transform().SetLocalPosition(blueprint->positions.front() + kEndInFront);
  // The head belongs at the last active particle, which need not be the last entry of positions.
  if (head) head->transform().SetLocalPosition(blueprint->positions[static_cast<std::size_t>(blueprint->activeCount - 1)]);
  rope->SetBlueprint(blueprint);
  attachmentStart->SetTarget(head);
  attachmentStart->SetParticleGroup(rope->GroupCount() - 1);
  attachmentStart->SetAttachmentType(plat::ParticleAttachment::AttachmentType::Static);
  // A non-null head already proves that handle is set and ropeId is not negative, so the upper
  // bound is all that is left to check.
  if (head && static_cast<std::size_t>(ropeId) < handle->pointsPos.size())
    head->transform().SetPosition(handle->pointsPos[static_cast<std::size_t>(ropeId)]);
  attachmentEnd->SetTarget(end);
  attachmentEnd->SetParticleGroup(0);
  attachmentEnd->SetAttachmentType(plat::ParticleAttachment::AttachmentType::Static);
  rope->particlePhase = ropeId;
  ropeRenderer->SetEnabled(true);
  AddHandle();
  // The rope grows to its playing length over two seconds instead of jumping there.
  ChangeRopeLength(IsLong(type) ? 6.0f : 4.0f);
  isRemove = false;
}

void RuntimeRope::AddHandle() {
  plat::GameObject* end = End();
  if (!end || handle->points.empty()) return;
  // Points 10 units away or farther never win; if all are that far, point 0 is taken. On a tie the
  // lower index stays.
  float best = 10.0f;
  std::size_t chosen = 0;
  const glm::vec3 endPos = end->transform().Position();
  for (std::size_t i = 0; i < handle->points.size(); ++i) {
    float d = glm::distance(handle->points[i]->transform().Position(), endPos);
    if (d < best) {
      best = d;
      chosen = i;
    }
  }
  plat::GameObject* point = handle->points[chosen];
  end->transform().SetPosition(point->transform().Position());
  // The point records which end rests on it, matching the position just given to the end.
  if (auto* hp = point->GetComponent<HandlePoint>()) hp->handle = end;
}

void RuntimeRope::ChangeRopeLength(float len) {
  plat::RopeCursor* c = cursor;
  // Starts from the present rest length. The tween is kept in lengthTween so that a reset or a
  // removal can stop it before it fights over the length.
  lengthTween = plat::Tweens().Value(c->RestLength(), len, kLengthTweenTime, [c](float v) { c->ChangeLength(v); });
}

void RuntimeRope::AddParticleCollision(unsigned notHeldBy) {
  // A second call while armed changes nothing, so the first mask stays in force until the test has
  // run.
  if (isRemove || armed || !solver) return;
  armed = true;
  notHeldBy_ = notHeldBy;
  contactTest_ = solver->OnParticleCollision.Connect(this, &RuntimeRope::Solver_OnParticleCollision);
  OnArmed.Invoke(ropeId);
}

void RuntimeRope::RemoveParticleCollision() {
  if (!armed) return;
  armed = false;
  contactTest_.Disconnect();
}

void RuntimeRope::Solver_OnParticleCollision(const std::vector<plat::Contact>& contacts) {
  // The event runs over a snapshot of its handlers: a handler earlier in this same step may
  // already have disarmed us (a level load after the win).
  if (!armed) return;
  // Tells whether the other side of a contact holds this rope. With notHeldBy_ 6 (bits 1 and 2),
  // ropes 1 and 2 do not hold, while ropes 0 and 3 do. Anything that is not a rope with a valid id
  // holds too.
  auto holds = [this](int otherParticle) {
    if (!notHeldBy_) return true;
    plat::RopeActor* other = solver->ParticleToActor(otherParticle);
    const RuntimeRope* r = other ? other->gameObject().GetComponent<RuntimeRope>() : nullptr;
    return !r || r->ropeId < 0 || !(notHeldBy_ & (1u << r->ropeId));
  };
  for (const plat::Contact& c : contacts) {
    plat::RopeActor* owner = solver->ParticleToActor(c.particleA);
    // A contact counts when this rope owns particleA, matched by object name, so rope names must
    // differ from one another.
    if (c.distance < kContactDistance && owner && owner->gameObject().Name() == ropeName && holds(c.particleB))
      hasCollision = true;
  }
  // Disarming comes first because RemoveRope calls out to observers, and a test armed from there
  // must not be cancelled afterwards.
  RemoveParticleCollision();
  if (hasCollision)
    hasCollision = false;
  else
    RemoveRope();
}

void RuntimeRope::RemoveRope() {
  plat::GameObject* end = End();
  if (end) {
    end->SetActive(false);
    if (pool) pool->Despawn(pool->Spawn("effect_hexue", end->transform().Position()), kEffectLife);
  }
  handle->CheckHandle2();
  OnRemoved.Invoke(ropeId);
  if (auto& ropeRemoved = TheBoardLinks().ropeRemoved) ropeRemoved(ropeId);
  isRemove = true;
  // Letting go of the floor end alone leaves the head attached, so the shortening rope is drawn
  // towards it.
  attachmentEnd->ClearTarget();
  attachmentEnd->ClearParticleGroup();
  // The 2-second lengthening of a freshly set rope would otherwise hold the reel-in back until
  // it ends.
  if (lengthTween) lengthTween->Kill();
  isShou = true;
}

void RuntimeRope::Update() {
  if (!isShou) return;
  float len = cursor->RestLength();
  // At 60 frames per second this takes off 0.125 a frame, so a rope of length 4 needs about 0.4
  // seconds to reach 1. The check below uses the length read before this cut.
  cursor->ChangeLength(len - kReelSpeed * plat::Engine::Current().DeltaTime());
  if (len < kReelDoneLength) FinishReelIn();
}

void RuntimeRope::FinishReelIn() {
  isShou = false;
  rope->ClearBlueprint();
  ropeRenderer->SetEnabled(false);
  plat::GameObject* head = Head();
  if (head) head->SetActive(false);
  attachmentStart->ClearParticleGroup();
  attachmentStart->ClearTarget();
  if (head && pool) pool->Despawn(pool->Spawn("effect_shoujianshe", head->transform().Position()), kEffectLife);
  ShakeIfVibratorOn();
}

std::string RuntimeRope::MaterialPath(int id) { return "Materials/Rope/Rope" + std::to_string(id); }

bool RuntimeRope::HasMaterial(int id) { return plat::ResolveResource(MaterialPath(id), ".json").has_value(); }

// The new material replaces the one ChangeColor wrote to, so the colour has to be applied again
// afterwards, as UpdataSkin does.
void RuntimeRope::ChangeMaterial(int id) {
  plat::Material m = plat::Material::Load(MaterialPath(id));
  if (auto* r = gameObject().GetComponent<plat::MeshRenderer>()) r->SetMaterial(m);
  if (plat::GameObject* head = Head())
    if (auto* r = head->GetComponentInChildren<plat::MeshRenderer>()) r->SetMaterial(m);
}

void RuntimeRope::ChangeColor() {
  glm::vec4 c = RopeColor(ropeId);
  if (auto* r = gameObject().GetComponent<plat::MeshRenderer>()) {
    r->GetMaterial().SetColor(c);
    r->GetMaterial().SetFloat("_SafeMark", static_cast<float>(RopeMark(ropeId)));
  }
  if (plat::GameObject* head = Head())
    if (auto* p = head->GetComponent<Pin>()) p->ChangeColor(c);
  if (plat::GameObject* end = End())
    if (auto* hp = end->GetComponent<HandlePin>()) hp->ChangeColor(c);
}
