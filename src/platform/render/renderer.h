// The OpenGL renderer: paints one frame of the board (sky, lit meshes with a key-light shadow
// map, rope looks, particles) and the UI draw list on top, into an offscreen multisampled target
// that is resolved to the window (and kept for screenshots).
//
// Two paths. High: 4x MSAA, the 2048² shadow map, every surface lit per pixel. Low, for software
// GL (llvmpipe and friends) and weak GPUs: no multisampling and no shadow map (ropes and posts
// throw a soft contact shadow on the floor instead), the floor lit per vertex, a program per
// material look, and the frame drawn straight into the window unless a render scale below 1 asks
// for a smaller target that is scaled up (the shells also set Scene::LowDetail, so rope tubes
// come with fewer triangles). Both paths draw the sky only where no opaque surface covers it, and
// not at all when flat opaque quads cover the whole view.
//
// It reads the scene, never writes it: every active, enabled MeshRenderer is drawn with its own
// material instance; the material's "look" picks the shading (see shaders.cpp). Objects shown by
// a UI graph holder are drawn by the UI pass only, at the holder's place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace plat {
class Scene;
class Camera;
class GameObject;
namespace gui {
struct DrawList;
}
}  // namespace plat

namespace plat::render {

// A live particle, in world space, as the renderer draws it: a camera-facing quad.
struct Particle {  // 44 bytes
  glm::vec3 position{0};
  float size = 0;  // edge length, world units
  glm::vec4 color{1};
  float angle = 0;       // in-plane rotation, radians
  bool additive = false;
  bool square = false;   // a flat flake (confetti) instead of a round glow
};

// Adds the live particles of every active ParticleBurst under `root` (active in the hierarchy,
// enabled) to `out`.
void GatherParticles(const GameObject& root, std::vector<Particle>& out);

// A rectangle of the drawable in GL pixels (origin bottom-left).
struct Viewport {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Viewport&) const = default;
};

// The largest rectangle of the given proportions centred in a drawable of w x h: the game area.
// Bars fill the rest, so the board keeps its proportions whatever the window's shape.
Viewport FitViewport(int drawableWidth, int drawableHeight, int designWidth, int designHeight);

enum class Quality { Auto, Low, High };

// Renderer strings of drivers that shade on the CPU (Mesa's llvmpipe, softpipe and swrast,
// SwiftShader): Quality::Auto picks the low path for them.
bool IsSoftwareRenderer(std::string_view glRenderer);

struct RendererDef {
  Quality quality = Quality::High;
  int msaaSamples = 4;      // high path; clamped to what the driver offers; 0 or 1 turns it off
  int shadowMapSize = 2048; // high path
  // 0.25..1: the frame is drawn at this fraction of the drawable and scaled up (low path only
  // needs it; both honour it).
  float renderScale = 1.0f;
  // Keep every frame in an offscreen target for ReadPixels (screenshots). Without it the low
  // path draws straight into the window when nothing needs resolving or scaling.
  bool keepFrame = true;
};

struct FrameInput {
  const Scene* scene = nullptr;             // nullptr: background only
  const Camera* camera = nullptr;           // nullptr: no 3D pass
  const std::vector<Particle>* particles = nullptr;  // drawn besides the scene's own bursts
  const gui::DrawList* ui = nullptr;        // drawn on top, in viewport pixels
  int drawableWidth = 0, drawableHeight = 0;
  Viewport viewport;                        // the game area inside the drawable
};

class Renderer {
 public:
  // Needs a current GL 3.3 core context; throws std::runtime_error when the driver lacks it.
  explicit Renderer(const RendererDef& def = {});
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws the frame and copies it to the default framebuffer (the window's back buffer).
  void RenderFrame(const FrameInput& in);

  // RGBA8 of the last frame, rows top to bottom, the whole drawable.
  std::vector<std::uint8_t> ReadPixels(int& width, int& height) const;

  int Samples() const;  // the multisampling in use (0 when off)
  bool LowQuality() const;
  // The GL renderer string the path was chosen by.
  const std::string& GlRenderer() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat::render
