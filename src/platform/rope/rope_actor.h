// A rope actor: one rope of the solver above it, made from a blueprint.
//
// SetBlueprint creates the rope's particles from the blueprint's rest shape (converted from this
// object's local space to the world); ClearBlueprint removes them. The actor keeps its own copy of
// the blueprint's particle groups and keeps them pointing at the same particles when the cursor
// adds or removes particles before the head (so the last group stays on the head particle).
//
// Scene fields (optional): "blueprint" (resource path), "phase" (int), "bendCompliance",
// "mass" (per particle).
#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/rope/blueprint.h"
#include "platform/scene/component.h"

namespace plat {

class RopeSolver;
class ParticleAttachment;

class RopeActor : public Component {
 public:
  // Collision group: ropes of the same phase never collide. Read by the solver every step.
  int particlePhase = 0;
  float bendCompliance = 2e-3f;   // < 0 turns bending off; applies at the next SetBlueprint
  float mass = 0.02f;             // per particle; applies at the next SetBlueprint
  // The collision radius is the blueprint radius times this (RopeMeshBuilder sets it to its
  // thickness scale, so ropes that touch also look touching).
  float radiusScale = 1.0f;

  void SetBlueprint(std::shared_ptr<const RopeBlueprint> bp);
  void ClearBlueprint();
  bool HasBlueprint() const { return blueprint_ != nullptr; }
  const std::shared_ptr<const RopeBlueprint>& blueprint() const { return blueprint_; }

  // The actor's particle groups (a copy of the blueprint's, kept in step with the cursor).
  const std::vector<ParticleGroup>& Groups() const { return groups_; }
  int GroupCount() const { return static_cast<int>(groups_.size()); }

  // Particles for rendering and game logic (world space). Zero when there is no blueprint.
  int ActiveParticleCount() const;
  glm::vec3 ParticlePosition(int index) const;   // index along the rope, 0 .. active - 1 (else 0)
  void CopyPositions(std::vector<glm::vec3>& out) const;
  int SolverIndex(int index) const;              // solver-wide particle index, or -1
  float Radius() const;                          // collision radius

  float RestLength() const;
  void SetRestLength(float length);              // RopeCursor::ChangeLength calls this

  RopeSolver* Solver() const { return solver_; }
  int RopeId() const { return rope_; }           // id in the solver's RopeWorld, -1 when none

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Called by the solver before each step: sync phase/radius, feed the attachments' pins.
  void PrepareStep(float dt);
  // Called by attachments when they are created and destroyed.
  void AddAttachment(ParticleAttachment* a);
  void RemoveAttachment(ParticleAttachment* a);
  // Called by a solver that goes away before its actors.
  void ForgetSolver() {
    solver_ = nullptr;
    rope_ = -1;
  }

 private:
  void AttachToSolver();
  void RemapGroups(int oldActive, int newActive);

  std::shared_ptr<const RopeBlueprint> blueprint_;
  std::vector<ParticleGroup> groups_;
  std::vector<ParticleAttachment*> attachments_;
  RopeSolver* solver_ = nullptr;
  int rope_ = -1;
};

}  // namespace plat
