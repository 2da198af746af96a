// The 3D part of a frame: the sky, the shadow map of the key light (or, on the low path, the
// contact shadows on the floor), every lit mesh and the particles. Internal to the renderer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/gl_util.h"
#include "platform/render/renderer.h"
#include "platform/render/viewport_cover.h"

namespace plat {
class MeshRenderer;
struct Mesh;
struct Material;
}  // namespace plat

namespace plat::render {

struct ViewSetup {
  glm::mat4 view{1.0f};
  glm::mat4 proj{1.0f};
  glm::vec3 eye{0.0f};
};

// Material looks, in the order the mesh shader numbers them.
enum class Look : int { Standard, Floor, Unlit, RopePlain, RopeStriped, RopeBraided, RopeGlossy, RopeDotted };
inline constexpr std::size_t kLookCount = 8;
Look LookFromName(const std::string& look);

class MeshPass {
 public:
  // `cheap`: the low path (floor lit per vertex, contact shadows when there is no shadow map).
  MeshPass(int shadowMapSize, bool cheap);

  // `behindScene`: only where the depth buffer is still clear, so nothing is shaded twice.
  void DrawSky(const glm::vec4& background, bool behindScene);

  // Draws every active, enabled MeshRenderer of the scene except those under `excluded`, with
  // the shadow map rendered first, and the sky behind the opaque ones. `target` and `vp` are
  // rebound after the shadow pass.
  void DrawScene(const Scene& scene, const ViewSetup& view, const std::vector<const GameObject*>& excluded,
                 GLuint target, const Viewport& vp, const glm::vec4& sky);
  // Draws `root` and its active descendants without shadows (UI graph holders).
  void DrawSubtree(const GameObject& root, const ViewSetup& view);
  void DrawParticles(const std::vector<Particle>& particles, const ViewSetup& view);

  // Meshes whose owners are gone are dropped; called once a frame.
  void CollectGarbage();

 private:
  struct GpuMesh {
    std::weak_ptr<Mesh> source;
    VertexArray vao;
    Buffer vbo, ibo;
    GLsizei indexCount = 0;
    std::uint64_t revision = ~std::uint64_t(0);
    glm::vec3 boundsMin{0.0f}, boundsMax{0.0f};
    // A single quad (a plane): its corners and triangles, to tell whether it hides the sky.
    bool quad = false;
    std::array<glm::vec3, 4> quadCorners{};
    std::array<std::uint32_t, 6> quadTriangles{};
  };
  struct Item {
    const MeshRenderer* renderer;
    GpuMesh* gpu;
    glm::mat4 model;
    Look look;
    bool transparent;
    float depth;  // along the view direction, for sorting transparent items
  };

  GpuMesh* Upload(const std::shared_ptr<Mesh>& mesh);
  void Collect(const GameObject& obj, const std::vector<const GameObject*>& excluded, const ViewSetup& view);
  // A mesh program and the lights it was last given (SetLights counts them).
  struct MeshProgram {
    Program program;
    std::uint64_t lightsVersion = 0;
  };
  void RenderShadowMap();
  // The view and lights every mesh program gets when it is next used.
  void SetLights(const ViewSetup& view, bool shadows);
  MeshProgram& ProgramFor(Look look);
  // The look's program in use, with the current lights.
  const Program& UseProgramFor(Look look);
  void DrawItem(const Item& item);
  // Whether the opaque quads of items_ cover the whole viewport, leaving no pixel to the sky.
  bool SkyHidden(const ViewSetup& view);
  // The casters flattened onto the floor along the key light, dark where they touch it and
  // fading with height; only on pixels where the floor is the visible surface (stencil 1).
  void DrawContactShadows(const ViewSetup& view);

  MeshProgram everyLook_;  // the high path's: one program for every look
  std::array<MeshProgram, kLookCount> byLook_;  // the low path's: one per look, made when first drawn
  ViewSetup lightsView_;
  bool lightsShadowed_ = false;
  std::uint64_t lightsVersion_ = 0;
  Program depth_, sky_, particle_, contact_;
  bool cheap_;
  float floorY_ = 0.0f;
  bool haveFloor_ = false;
  VertexArray emptyVao_;
  Framebuffer shadowFbo_;
  Texture shadowTex_;
  int shadowSize_;
  glm::mat4 lightViewProj_{1.0f};
  bool haveShadow_ = false;
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  std::vector<Item> items_;
  std::vector<ScreenQuad> screenQuads_;
  ViewportCover cover_;
  VertexArray particleVao_;
  Buffer particleVbo_;
  std::vector<float> particleVerts_;
};

}  // namespace plat::render
