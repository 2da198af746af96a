// Builds the rope's mesh: a smooth tube (Catmull-Rom through the particles, rings
// framed by parallel transport) with rounded end caps, radius = particle radius x thicknessScale.
// Texture coordinates: u runs once around the tube (0..1), v is the length along the rope divided
// by the tube's circumference, so a pattern's square cells stay square on the surface.
// It writes into the Mesh of the MeshRenderer on the same object (adding one if there is none)
// and reuses its buffers, so it allocates nothing after the first frames.
//
// Enabling/disabling this component (SetEnabled) shows/hides the rope: it mirrors its enabled
// state onto the MeshRenderer. Without a blueprint the mesh is empty.
//
// Scene fields (optional): "thicknessScale" (1), "sides" (10), "subdivisions" (3).
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/component.h"

namespace plat {

class MeshRenderer;
class RopeActor;

class RopeMeshBuilder : public Component {
 public:
  float thicknessScale = 1.0f;
  int sides = 10;          // vertices per ring
  int subdivisions = 3;    // rings per segment

  MeshRenderer* Renderer() const { return renderer_; }
  // Rebuilds now (Update calls it each frame). A rope that has not visibly moved since the last
  // build (within half a pixel of the main camera's view) keeps its mesh, revision included, so
  // a renderer can tell that nothing changed.
  void Rebuild();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  // Rebuilt after each fixed step (the frame draws after its fixed steps, so the tube shows this
  // frame's physics, not the last one's), and in Update only when no step ran since the last
  // frame (paused time), so a set-up made then still shows.
  // Without a renderer (Scene::Drawn) only the collision radius is kept up to date.
  void FixedUpdate(float) override {
    RebuildIfDrawn();
    stepped_ = true;
  }
  void Update() override {
    if (!stepped_) RebuildIfDrawn();
    stepped_ = false;
  }
  int UpdateOrder() const override { return 100; }  // after the solver and the game's components

 private:
  void RebuildIfDrawn();
  bool StillSinceLastBuild(float radius, int subdivisions, int sides) const;
  // Sets the actor's collision radius scale to the drawn thickness; every rebuild does it first.
  void SyncRadius();
  // cos and sin of the ring's angles, 0..2 pi in `sides` steps; remade when `sides` changes.
  const std::vector<glm::vec2>& RingAngles(int sides);
  void Ring(int sides, const glm::vec3& centre, const glm::vec3& n, const glm::vec3& b, const glm::vec3& along,
            float ringRadius, float normalTilt, float v);

  MeshRenderer* renderer_ = nullptr;
  RopeActor* actor_ = nullptr;
  std::vector<glm::vec3> points_;   // particle positions in this object's space
  std::vector<glm::vec3> centres_;  // sampled curve
  std::vector<glm::vec3> tangents_;
  std::vector<glm::vec2> ringAngles_;
  std::vector<glm::vec3> builtPoints_;  // points_ of the last build
  glm::vec3 builtShape_{0.0f};          // its radius, subdivisions and sides
  std::size_t vertex_ = 0;          // write cursor while building
  bool stepped_ = false;
};

}  // namespace plat
