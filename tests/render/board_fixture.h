// A small board scene for the renderer's tests and benchmark: floor, floor points, the bar with
// its heads, four crossing ropes with their ends, a particle burst and a UI with a button and
// text. Built from scene primitives only, so it needs none of the game's modules.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/engine.h"
#include "platform/gui/draw_list.h"
#include "platform/render/renderer.h"
#include "platform/scene/camera.h"
#include "platform/scene/scene.h"

namespace plat::render {
class Window;
}

namespace snarlix_test {

// The 3D part, built into any scene (a test's own, or a runtime's).
struct Board {
  static constexpr int kRopes = 4;
  // The progress store's first four rope colours.
  static const glm::vec4 kRopeColors[kRopes];
  static const char* const kRopeLooks[kRopes];

  plat::Camera* camera = nullptr;
  std::vector<glm::vec3> ropeControl[kRopes];  // cubic Bézier control points, head to end

  explicit Board(plat::Scene& scene);
  glm::vec3 RopePoint(int rope, float t) const;
};

struct BoardFixture {
  static constexpr int kRopes = Board::kRopes;
  plat::Engine engine;
  plat::Scene scene;
  Board board{scene};
  plat::Camera* camera = board.camera;
  std::vector<plat::render::Particle> particles;
  plat::gui::FontAtlas atlas;
  plat::gui::DrawList ui;
  plat::gui::Rect buttonRect{225, 1150, 300, 96};
  plat::gui::Rect textRect;  // where the caption's glyphs landed

  explicit BoardFixture(int width = 750, int height = 1334);
  glm::vec3 RopePoint(int rope, float t) const { return board.RopePoint(rope, t); }
  // The frame of this board for `window`: its scene, camera and UI over the whole drawable, the
  // window's game area as the viewport (the particles are the caller's to add).
  plat::render::FrameInput FrameIn(const plat::render::Window& window) const;
  // `label` in the caption font at `x, baseline` in UI pixels, dark blue.
  void AddText(const std::string& label, float x, float baseline);
};

}  // namespace snarlix_test
