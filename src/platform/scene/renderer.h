// Drawable components. A MeshRenderer draws a mesh with its own material instance. The renderer
// (desktop only) walks the scene for these; headless runs never draw them.
#pragma once

#include <memory>

#include "platform/scene/component.h"
#include "platform/scene/material.h"
#include "platform/scene/mesh.h"

namespace plat {

class MeshRenderer : public Component {
 public:
  std::shared_ptr<Mesh> mesh;
  Material material;           // this renderer's own instance
  bool castShadows = true;

  Material& GetMaterial() { return material; }
  void SetMaterial(const Material& m) { material = m; }
};

}  // namespace plat
