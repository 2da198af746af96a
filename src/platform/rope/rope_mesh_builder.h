// Builds the rope's mesh every frame: a smooth tube (Catmull-Rom through the particles, rings
// framed by parallel transport) with rounded end caps, radius = particle radius x thicknessScale.
// It writes into the Mesh of the MeshRenderer on the same object (adding one if there is none)
// and reuses its buffers, so it allocates nothing after the first frames.
//
// Enabling/disabling this component (SetEnabled) shows/hides the rope: it mirrors its enabled
// state onto the MeshRenderer. Without a blueprint the mesh is empty.
//
// Scene fields (optional): "thicknessScale" (1), "sides" (10), "subdivisions" (3).
#pragma once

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
  // Rebuilds now (Update calls it each frame).
  void Rebuild();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override { Rebuild(); }
  int UpdateOrder() const override { return 100; }  // after the game moved things this frame

 private:
  MeshRenderer* renderer_ = nullptr;
  RopeActor* actor_ = nullptr;
};

}  // namespace plat
