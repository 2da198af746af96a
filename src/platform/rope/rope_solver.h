// The rope solver as a scene component. It lives on the object "UluSolver" and simulates the rope
// actors (rope_actor.h) on its descendant objects, stepping once per fixed step (FixedUpdate).
//
// Each fixed step, in order: every static attachment samples where its target is now (the path
// from the previous step's sample to this one is followed over the substeps), the box colliders
// listed in `colliders` are read, the world steps, and then — only while OnParticleCollision has
// subscribers — the step's contacts are gathered and the event is raised once with them (possibly
// empty). Each touching pair of particles of different ropes appears twice, once from each side,
// so a rope finds its own contacts by looking at `particleA`.
//
// Scene fields (all optional): "substeps" (10), "gravity" ([0,-9.81,0]), "damping" (1.5),
// "floor" (true), "floorHeight" (0), "floorFriction", "ropeFriction", "boxFriction",
// "contactMargin" (0.02), "colliders" (paths of objects carrying a BoxCollider), "ceiling" (the
// path of an object, read every step: no free particle rises above its height; none by default).
#pragma once

#include <vector>

#include "platform/engine/event.h"
#include "platform/rope/rope_world.h"
#include "platform/scene/component.h"

namespace plat {

class GameObject;
class RopeActor;

class RopeSolver : public Component {
 public:
  RopeSolver();
  ~RopeSolver() override;

  // Objects whose BoxCollider the ropes collide with (read every step).
  std::vector<GameObject*> colliders;
  // The object whose height is the ceiling (the bar the heads hang from), or none. The solver
  // sets the world's ceiling settings from it every step.
  GameObject* ceiling = nullptr;

  // Raised after every step while it has subscribers, with that step's contacts.
  Event<const std::vector<Contact>&> OnParticleCollision;

  // The actor owning a solver-wide particle index, or nullptr (the particle-to-actor table).
  RopeActor* ParticleToActor(int particle) const;
  const std::vector<RopeActor*>& particleToActor() const { return particleToActor_; }

  RopeWorld& World() { return world_; }
  const RopeWorld& World() const { return world_; }

  // Steps every registered actor by dt (one fixed step); FixedUpdate calls it.
  void Step(float dt);
  void FixedUpdate(float dt) override { Step(dt); }
  // The actors below outlive us by a moment when the whole tree goes; they must not call back.
  void OnDestroy() override;

  // Actor bookkeeping (RopeActor calls these).
  void Register(RopeActor* actor);
  void Unregister(RopeActor* actor);
  void RopeChanged(RopeActor* actor);  // the actor's rope was created, destroyed or resized

  // The solver above `obj` (itself or its nearest ancestor), or nullptr.
  static RopeSolver* FindFor(const GameObject& obj);

 private:
  void RebuildTable();

  RopeWorld world_;
  std::vector<RopeActor*> actors_;
  std::vector<RopeActor*> particleToActor_;
  std::vector<RopeBox> boxes_;
};

// Registers RopeSolver, RopeActor, ParticleAttachment, RopeCursor and RopeMeshBuilder with the
// scene loader. Safe to call more than once.
void RegisterRopeComponents();

}  // namespace plat
