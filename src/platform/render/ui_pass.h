// Paints the UI draw list over the frame. Internal to the renderer.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/gui/draw_list.h"
#include "platform/render/gl_util.h"
#include "platform/render/mesh_pass.h"

namespace plat::render {

class UiPass {
 public:
  UiPass();

  // `vp` is the game area the list's screen maps onto. Graph holders (objects and their
  // particles) are drawn through `meshes`.
  void Draw(const gui::DrawList& list, const Viewport& vp, MeshPass& meshes);

 private:
  struct CachedTexture {
    Texture tex;
    std::uint32_t version = 0;
    long lastUsed = 0;
  };
  GLuint TextureFor(std::uint64_t id, std::uint32_t version, int w, int h, const std::uint8_t* pixels, bool singleChannel);
  struct Batch {
    GLuint texture = 0;
    gui::Rect clip;
    GLint first = 0;
    GLsizei count = 0;
    const gui::DrawCommand* graph = nullptr;  // a graph holder instead of quads
  };
  void PushQuad(const gui::Rect& r, float pad, const glm::vec4& uv, const gui::Rgba& c0, const gui::Rgba& c1,
                const gui::Rgba& outline, float radius, float blur, float outlineWidth, int mode);
  void AddToBatch(GLuint texture, const gui::Rect& clip, GLint firstVertex);
  void DrawGraph(const gui::DrawCommand& cmd, const gui::DrawList& list, const Viewport& vp, MeshPass& meshes);

  Program program_;
  VertexArray vao_;
  Buffer vbo_;
  std::vector<float> verts_;
  std::vector<Batch> batches_;
  // Images and atlases number their ids apart, so the key carries the kind in its low bit.
  std::unordered_map<std::uint64_t, CachedTexture> textures_;
  long frame_ = 0;
  std::vector<Particle> graphParticles_;
};

}  // namespace plat::render
