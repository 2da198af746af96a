#include "platform/render/frame_signature.h"

#include <cstring>

#include "platform/gui/draw_list.h"
#include "platform/pool/particle_burst.h"
#include "platform/scene/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/renderer.h"
#include "platform/scene/scene.h"

namespace plat::render {

namespace {

// 64-bit multiply-xorshift over whole words: fast, and any changed bit changes the result with
// overwhelming likelihood (a missed change would only keep one stale frame up until the next).
class Hasher {
 public:
  void Word(std::uint64_t w) {
    h_ = (h_ ^ w) * 0x9E3779B97F4A7C15ull;
    h_ ^= h_ >> 29;
  }
  void Float(float f) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    Word(bits);
  }
  void Floats(const float* f, int n) {
    for (int i = 0; i < n; ++i) Float(f[i]);
  }
  void Vec(const glm::vec2& v) { Floats(&v.x, 2); }
  void Vec(const glm::vec3& v) { Floats(&v.x, 3); }
  void Vec(const glm::vec4& v) { Floats(&v.x, 4); }
  void Mat(const glm::mat4& m) { Floats(&m[0][0], 16); }
  void Pointer(const void* p) { Word(reinterpret_cast<std::uintptr_t>(p)); }
  void Text(const std::string& s) {
    Word(s.size());
    for (unsigned char c : s) Word(c);
  }
  void Rect(const gui::Rect& r) { Floats(&r.x, 4); }
  void Colour(const gui::Rgba& c) { Floats(&c.r, 4); }
  std::uint64_t Value() const { return h_; }

 private:
  std::uint64_t h_ = 0xCBF29CE484222325ull;
};

void AddMaterial(Hasher& h, const Material& m) {
  h.Text(m.look);
  for (const auto& [name, c] : m.colors) {
    h.Text(name);
    h.Vec(c);
  }
  for (const auto& [name, f] : m.floats) {
    h.Text(name);
    h.Float(f);
  }
}

// The same objects the mesh and particle passes read: active, not destroyed, enabled.
void AddObject(Hasher& h, const GameObject& obj) {
  if (!obj.ActiveSelf() || obj.IsDestroyed()) return;
  for (const auto& c : obj.Components()) {
    if (!c->Enabled()) continue;
    if (const auto* r = dynamic_cast<const MeshRenderer*>(c.get())) {
      h.Pointer(r);
      h.Mat(obj.transform().LocalToWorldMatrix());
      h.Pointer(r->mesh.get());
      h.Word(r->mesh ? r->mesh->revision : 0);
      h.Word(r->castShadows);
      AddMaterial(h, r->material);
    } else if (const auto* burst = dynamic_cast<const ParticleBurst*>(c.get())) {
      if (burst->Particles().empty()) continue;
      h.Pointer(burst);
      h.Mat(burst->LocalToWorld());
      for (const plat::Particle& p : burst->Particles()) {
        h.Vec(p.position);
        h.Float(p.size);
        h.Vec(p.color);
        h.Float(p.angle);
      }
    }
  }
  for (const GameObject* ch : obj.Children()) AddObject(h, *ch);
}

void AddDrawList(Hasher& h, const gui::DrawList& ui) {
  h.Word(static_cast<std::uint64_t>(ui.screenWidth) << 32 | static_cast<std::uint32_t>(ui.screenHeight));
  for (const gui::DrawCommand& c : ui.commands) {
    h.Word(static_cast<std::uint64_t>(c.kind));
    h.Rect(c.rect);
    h.Rect(c.clip);
    h.Float(c.radius);
    h.Colour(c.fill0);
    h.Colour(c.fill1);
    h.Word(static_cast<std::uint64_t>(c.gradient));
    h.Float(c.outlineWidth);
    h.Colour(c.outlineColor);
    h.Float(c.blur);
    h.Pointer(c.texture);
    if (c.texture) h.Word(c.texture->id << 20 ^ c.texture->version);
    h.Vec(c.uv);
    h.Colour(c.color);
    h.Pointer(c.atlas);
    if (c.atlas) h.Word(c.atlas->id << 20 ^ c.atlas->version);
    h.Word(static_cast<std::uint64_t>(c.firstGlyph) << 32 | c.glyphCount);
    h.Pointer(c.object);
    h.Vec(c.center);
    h.Float(c.pixelsPerUnit);
  }
  for (const gui::GlyphQuad& g : ui.glyphs) {
    h.Rect(g.rect);
    h.Vec(g.uv);
    h.Colour(g.color);
  }
}

}  // namespace

std::uint64_t FrameSignature(const FrameInput& in) {
  Hasher h;
  h.Word(static_cast<std::uint64_t>(in.drawableWidth) << 32 | static_cast<std::uint32_t>(in.drawableHeight));
  for (int v : {in.viewport.x, in.viewport.y, in.viewport.width, in.viewport.height}) h.Word(static_cast<std::uint32_t>(v));
  if (in.camera) {
    h.Mat(in.camera->ViewMatrix());
    h.Mat(in.camera->ProjectionMatrix());
    h.Vec(in.camera->backgroundColor);
  }
  if (in.scene && in.camera)
    for (const GameObject* root : in.scene->Roots()) AddObject(h, *root);
  if (in.particles)
    for (const Particle& p : *in.particles) {
      h.Vec(p.position);
      h.Float(p.size);
      h.Vec(p.color);
      h.Float(p.angle);
    }
  if (in.ui) AddDrawList(h, *in.ui);
  return h.Value();
}

}  // namespace plat::render
