/*
 * Turns a UI draw list into GL calls in two phases. The first walks the commands in list order,
 * refreshes cached textures, appends six vertices per quad to one shared array and records batches
 * that point into it. The second uploads that array once and replays the batches in the same
 * order, so later commands paint over earlier ones. Graph commands add no quads: they break the
 * run and draw a scene object through the mesh pass, after which the UI state is set again.
 */
#include "platform/render/ui_pass.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/shaders.h"
#include "platform/scene/game_object.h"

namespace plat::render {

namespace {
// Sum of the attribute sizes in the constructor; PushQuad must append exactly this many floats per
// vertex, in the same order.
constexpr int kFloatsPerVertex = 24;
constexpr long kTextureKeepFrames = 600;  // textures unseen this long are freed

bool IsUnset(const gui::Rect& r) { return r.x == 0 && r.y == 0 && r.w == 0 && r.h == 0; }
bool SameRect(const gui::Rect& a, const gui::Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
}  // namespace

UiPass::UiPass() : program_("ui", shaders::kUiVertex, shaders::kUiFragment), vao_(NewVertexArray()), vbo_(NewBuffer()) {
  glBindVertexArray(vao_.Get());
  glBindBuffer(GL_ARRAY_BUFFER, vbo_.Get());
  const GLsizei stride = kFloatsPerVertex * sizeof(float);
  const int sizes[] = {2, 2, 2, 4, 2, 4, 4, 4};
  int offset = 0;
  for (GLuint i = 0; i < 8; ++i) {
    glEnableVertexAttribArray(i);
    // The vertex array records the buffer bound at this moment. Draw refills that same buffer, so
    // these pointers stay valid and need no second setup.
    glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(static_cast<std::size_t>(offset) * sizeof(float)));
    offset += sizes[i];
  }
  glBindVertexArray(0);
}

GLuint UiPass::TextureFor(std::uint64_t id, std::uint32_t version, int w, int h, const std::uint8_t* pixels, bool singleChannel) {
  if (w <= 0 || h <= 0 || !pixels) return 0;
  CachedTexture& t = textures_[id * 2 + (singleChannel ? 1 : 0)];
  t.lastUsed = frame_;
  if (t.tex && t.version == version) return t.tex.Get();
  if (!t.tex) t.tex = NewTexture();
  glBindTexture(GL_TEXTURE_2D, t.tex.Get());
  // Rows are tightly packed. With the default alignment of 4, a single-channel atlas 5 pixels wide
  // would be read as 8 bytes per row and come out skewed.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (singleChannel) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  t.version = version;
  return t.tex.Get();
}

// Grows the rectangle by pad but keeps the true half size in the vertex. For r = (10, 20, 100, 40)
// and pad 4, the quad spans x 6 to 114 and y 16 to 64; lx runs from -54 to 54 while hx stays 50.
// The uv corners land on the padded corners, so textured quads pass pad 0.
void UiPass::PushQuad(const gui::Rect& r, float pad, const glm::vec4& uv, const gui::Rgba& c0, const gui::Rgba& c1,
                      const gui::Rgba& outline, float radius, float blur, float outlineWidth, int mode) {
  const float hx = r.w * 0.5f, hy = r.h * 0.5f;
  const float cx = r.x + hx, cy = r.y + hy;
  const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
  for (const auto& c : corners) {
    float lx = c[0] * (hx + pad), ly = c[1] * (hy + pad);
    float u = c[0] < 0 ? uv.x : uv.z, v = c[1] < 0 ? uv.y : uv.w;
    verts_.insert(verts_.end(), {cx + lx, cy + ly, lx, ly, hx, hy, radius, blur, outlineWidth, static_cast<float>(mode), u, v,
                                 c0.r, c0.g, c0.b, c0.a, c1.r, c1.g, c1.b, c1.a, outline.r, outline.g, outline.b, outline.a});
  }
}

// Call right after pushing quads. Vertices are appended without gaps, so a matching last batch
// only needs a new count: 6 vertices from first 0 become 12 after one more quad. A graph at the
// back blocks merging, which keeps the paint order.
void UiPass::AddToBatch(GLuint texture, const gui::Rect& clip, GLint firstVertex) {
  GLint end = static_cast<GLint>(verts_.size() / kFloatsPerVertex);
  if (!batches_.empty() && !batches_.back().graph && batches_.back().texture == texture && SameRect(batches_.back().clip, clip)) {
    batches_.back().count = end - batches_.back().first;
    return;
  }
  batches_.push_back({texture, clip, firstVertex, end - firstVertex, nullptr});
}

void UiPass::Draw(const gui::DrawList& list, const Viewport& vp, MeshPass& meshes) {
  ++frame_;
  if (list.screenWidth <= 0 || list.screenHeight <= 0 || list.commands.empty()) return;
  verts_.clear();
  batches_.clear();
  const gui::Rect screen{0, 0, static_cast<float>(list.screenWidth), static_cast<float>(list.screenHeight)};
  for (const gui::DrawCommand& cmd : list.commands) {
    gui::Rect clip = IsUnset(cmd.clip) ? screen : cmd.clip.Intersect(screen);
    if (clip.Empty()) continue;
    GLint first = static_cast<GLint>(verts_.size() / kFloatsPerVertex);
    switch (cmd.kind) {
      case gui::DrawKind::Shape: {
        if (cmd.rect.Empty()) continue;
        // The gradient sits above the two low bits, which tell shapes (0), images (1) and glyphs
        // (2) apart; a gradient value of 2 gives mode 8.
        int mode = 0 + 4 * static_cast<int>(cmd.gradient);
        float pad = std::max(cmd.blur, 0.0f) + 1.0f;
        gui::Rgba c1 = cmd.gradient == gui::Gradient::None ? cmd.fill0 : cmd.fill1;
        PushQuad(cmd.rect, pad, glm::vec4(0), cmd.fill0, c1, cmd.outlineColor, std::max(cmd.radius, 0.0f), std::max(cmd.blur, 0.0f),
                 std::max(cmd.outlineWidth, 0.0f), mode);
        AddToBatch(0, clip, first);
        break;
      }
      case gui::DrawKind::Image: {
        if (!cmd.texture || cmd.rect.Empty()) continue;
        const gui::Texture& t = *cmd.texture;
        const std::vector<std::uint8_t>& px = t.Pixels();
        GLuint tex = TextureFor(t.id, t.version, t.width, t.height, px.data(), false);
        if (!tex || px.size() < static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height) * 4) continue;
        PushQuad(cmd.rect, 0.0f, cmd.uv, cmd.color, cmd.color, cmd.color, 0, 0, 0, 1);
        AddToBatch(tex, clip, first);
        break;
      }
      case gui::DrawKind::Glyph: {
        if (!cmd.atlas || cmd.atlas->pixels.size() < static_cast<std::size_t>(cmd.atlas->width) * static_cast<std::size_t>(cmd.atlas->height))
          continue;
        GLuint tex = TextureFor(cmd.atlas->id, cmd.atlas->version, cmd.atlas->width, cmd.atlas->height, cmd.atlas->pixels.data(), true);
        if (!tex) continue;
        // Cut to the glyphs present: with 10 in the list, firstGlyph 8 and glyphCount 5 draw two.
        // A start past the end pushes nothing, and the test after the loop then avoids an empty
        // batch.
        std::size_t end = std::min<std::size_t>(list.glyphs.size(), std::size_t(cmd.firstGlyph) + cmd.glyphCount);
        for (std::size_t i = cmd.firstGlyph; i < end; ++i) {
          const gui::GlyphQuad& g = list.glyphs[i];
          PushQuad(g.rect, 0.0f, g.uv, g.color, g.color, g.color, 0, 0, 0, 2);
        }
        if (static_cast<GLint>(verts_.size() / kFloatsPerVertex) > first) AddToBatch(tex, clip, first);
        break;
      }
      case gui::DrawKind::Graph:
        if (cmd.object) batches_.push_back({0, clip, first, 0, &cmd});
        break;
    }
  }
  // Runs after the commands are walked, so textures named by this frame's batches carry the
  // current frame number and stay. One last used in frame 100 is kept through 700 and can go from
  // 701.
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (frame_ - it->second.lastUsed > kTextureKeepFrames)
      it = textures_.erase(it);
    else
      ++it;
  }
  if (batches_.empty()) return;

  const float sx = static_cast<float>(vp.width) / screen.w, sy = static_cast<float>(vp.height) / screen.h;
  glBindBuffer(GL_ARRAY_BUFFER, vbo_.Get());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts_.size() * sizeof(float)), verts_.data(), GL_STREAM_DRAW);
  glViewport(vp.x, vp.y, vp.width, vp.height);
  glEnable(GL_SCISSOR_TEST);
  bool uiState = false;
  for (const Batch& b : batches_) {
    // GL's scissor origin is the bottom-left of the drawable; the list's is the top-left of the game area.
    int x0 = vp.x + static_cast<int>(std::floor(b.clip.x * sx));
    int x1 = vp.x + static_cast<int>(std::ceil((b.clip.x + b.clip.w) * sx));
    // The flip turns the clip's lower edge into y0: at scale 1, in an area 100 pixels high at y 0,
    // a clip from 10 to 30 becomes 70 to 90. Rounding goes outwards, so a fractional clip keeps
    // its edge pixels.
    int y0 = vp.y + vp.height - static_cast<int>(std::ceil((b.clip.y + b.clip.h) * sy));
    int y1 = vp.y + vp.height - static_cast<int>(std::floor(b.clip.y * sy));
    glScissor(x0, y0, x1 - x0, y1 - y0);
    if (b.graph) {
      DrawGraph(*b.graph, list, vp, meshes);
      uiState = false;
      continue;
    }
    if (!uiState) {
      glDisable(GL_DEPTH_TEST);
      glDepthMask(GL_FALSE);
      glEnable(GL_BLEND);
      // Alpha has its own factors so that coverage adds up: 0.5 over 0.5 gives 0.75, where the
      // colour factors would give 0.5.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      program_.Use();
      program_.Set("uScreen", glm::vec2(screen.w, screen.h));
      program_.Set("uTex", 0);
      glBindVertexArray(vao_.Get());
      uiState = true;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, b.texture);
    glDrawArrays(GL_TRIANGLES, b.first, b.count);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void UiPass::DrawGraph(const gui::DrawCommand& cmd, const gui::DrawList& list, const Viewport& vp, MeshPass& meshes) {
  // The object's local origin lands on `center`; one world unit is pixelsPerUnit pixels; x right
  // and y up as in the world, depth along +z.
  const glm::vec3 origin = cmd.object->transform().Position();
  const float w = static_cast<float>(list.screenWidth), h = static_cast<float>(list.screenHeight);
  const float ppu = cmd.pixelsPerUnit > 0 ? cmd.pixelsPerUnit : 1.0f;
  const float depthRange = 50.0f;
  ViewSetup view;
  view.view = glm::translate(glm::mat4(1.0f), -origin);
  // Applied after the translation: a point 2 units beyond the object in world z ends at eye z -2,
  // which the projection treats as farther away.
  view.view = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * view.view;  // eye looks down -z: world +z is away
  view.eye = origin - glm::vec3(0, 0, depthRange);
  // Eye-space units to pixels around `center`, then pixels to clip space.
  const float left = -cmd.center.x / ppu, right = (w - cmd.center.x) / ppu;
  // With ppu 100, a 750 by 1000 screen and center (300, 400), the bounds are left -3, right 4.5,
  // top 4 and bottom -6, so eye-space zero falls on center.
  const float top = cmd.center.y / ppu, bottom = -(h - cmd.center.y) / ppu;
  // The view matrix leaves the object's origin at eye depth zero, so the near plane is negative to
  // keep content up to 50 units on either side of it.
  view.proj = glm::ortho(left, right, bottom, top, -depthRange, depthRange);
  glClear(GL_DEPTH_BUFFER_BIT);
  meshes.DrawSubtree(*cmd.object, view);
  graphParticles_.clear();
  GatherParticles(*cmd.object, graphParticles_);
  meshes.DrawParticles(graphParticles_, view);
  glViewport(vp.x, vp.y, vp.width, vp.height);
}

}  // namespace plat::render
