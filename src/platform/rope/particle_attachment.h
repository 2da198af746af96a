// Pins a particle group of the rope actor on the same object to a target scene object.
//
// Binding: when target and group are both set (and the actor has particles), the offset between
// each particle of the group and the target is recorded in the target's local frame at that
// moment; from then on the particles follow the target with that offset. Setting the target, the
// group or the type again rebinds. Clearing the target or the group (nullptr / -1) frees the
// particles.
//
// Static: the particles are moved with the target, interpolated over the substeps from where the
// target was at the previous fixed step to where it is now; they get infinite mass and are the
// anchors of the rope's long-range tethers. Dynamic: the particles keep their mass and are pulled
// towards the same path through a compliant constraint (`compliance`), so the rope can drag
// against the pin; the target itself is not moved (our rigid bodies are kinematic).
//
// Scene fields: "target" (path, optional), "group" (int, -1), "attachment" ("static" | "dynamic"),
// "compliance" (float).
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/event.h"
#include "platform/scene/component.h"

namespace plat {

class GameObject;
class RopeActor;
class RopeWorld;

class ParticleAttachment : public Component {
 public:
  enum class AttachmentType { Static, Dynamic };

  float compliance = 1e-4f;  // dynamic attachments only

  GameObject* target() const { return target_; }
  void SetTarget(GameObject* target);
  void ClearTarget() { SetTarget(nullptr); }
  int particleGroup() const { return group_; }
  void SetParticleGroup(int groupIndex);  // index into the actor's groups, -1 = none
  void ClearParticleGroup() { SetParticleGroup(-1); }
  AttachmentType attachmentType() const { return type_; }
  void SetAttachmentType(AttachmentType type);

  bool IsBound() const { return bound_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The actor calls these: before each step (feed pins), and after the rope changed
  // (blueprint set or cleared, particles inserted or removed).
  void PrepareStep();
  void Rebind();
  void Unpin();
  void OnRopeResized();
  void ForgetActor() {
    actor_ = nullptr;
    pinned_.clear();
    bound_ = false;
  }

 private:
  RopeActor* Actor();
  RopeWorld* World() const;

  RopeActor* actor_ = nullptr;
  GameObject* target_ = nullptr;
  int group_ = -1;
  AttachmentType type_ = AttachmentType::Static;
  bool bound_ = false;
  std::vector<glm::vec3> offsets_;   // per particle of the group, in the target's local frame
  std::vector<glm::vec3> previous_;  // world target of each particle at the previous step
  std::vector<int> pinned_;          // solver-wide indices currently pinned by us
  Connection targetGone_;            // the scene's destruction event, while we are awake
};

}  // namespace plat
