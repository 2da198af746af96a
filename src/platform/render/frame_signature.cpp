#include "platform/render/frame_signature.h"

#include <cmath>
#include <cstring>

#include <glm/geometric.hpp>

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

void AddParticle(Hasher& h, const plat::Particle& p) {
  h.Vec(p.position);
  h.Float(p.size);
  h.Vec(p.color);
  h.Float(p.angle);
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

bool SameBits(const glm::mat4& a, const glm::mat4& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// One fingerprint: the scene's objects in the passes' order, with the shown places when given.
class SignatureWalk {
 public:
  SignatureWalk(const FrameInput& in, ShownPlaces* shown) : in_(in), shown_(shown) {
    if (shown_) shown_->seen_.clear();
    if (!in.camera) return;
    clip_ = in.camera->ProjectionMatrix() * in.camera->ViewMatrix();
    forward_ = in.camera->transform().Forward();
    const bool area = in.viewport.width > 0 && in.viewport.height > 0;
    halfScreen_ = glm::vec2(area ? in.viewport.width : in.drawableWidth, area ? in.viewport.height : in.drawableHeight) * 0.5f;
    depthPixels_ = halfScreen_.y * in.camera->ProjectionMatrix()[1][1];
  }

  void Object(const GameObject& obj) {
    if (!obj.ActiveSelf() || obj.IsDestroyed()) return;
    for (const auto& c : obj.Components()) {
      if (!c->Enabled()) continue;
      if (const auto* r = dynamic_cast<const MeshRenderer*>(c.get())) {
        h_.Pointer(r);
        Place(obj, *r, obj.transform().LocalToWorldMatrix());
        h_.Pointer(r->mesh.get());
        h_.Word(r->mesh ? r->mesh->revision : 0);
        h_.Word(r->castShadows);
        AddMaterial(h_, r->material);
      } else if (const auto* burst = dynamic_cast<const ParticleBurst*>(c.get())) {
        if (burst->Particles().empty()) continue;
        h_.Pointer(burst);
        h_.Mat(burst->LocalToWorld());
        for (const plat::Particle& p : burst->Particles()) AddParticle(h_, p);
      }
    }
    for (const GameObject* ch : obj.Children()) Object(*ch);
  }

  Hasher& hasher() { return h_; }

  // The fingerprint with the held places; the one with this frame's own places is kept for
  // ShownPlaces::FrameDrawn (it is what the renderer draws, should this frame be drawn).
  std::uint64_t Finish() {
    if (shown_) shown_->seenSignature_ = Combined(drawnPlaces_);
    return Combined(heldPlaces_);
  }

 private:
  std::uint64_t Combined(const Hasher& places) const {
    Hasher h = h_;
    h.Word(places.Value());
    return h.Value();
  }

  // Counts `r`, now at `now`, at its shown place when it moved less than the held pixels from it.
  void Place(const GameObject& obj, const MeshRenderer& r, const glm::mat4& now) {
    drawnPlaces_.Mat(now);
    if (!shown_) {
      heldPlaces_.Mat(now);
      return;
    }
    const std::size_t index = shown_->seen_.size();
    shown_->seen_.emplace_back(&r, now);
    const glm::mat4* was = shown_->Shown(&r, index);
    const bool held = was && !SameBits(*was, now) && r.mesh && WithinHeldPixels(*r.mesh, now, *was) && !UnderHolder(obj);
    heldPlaces_.Mat(held ? *was : now);
  }

  // Whether every corner of the mesh's box stays within the held pixels of its shown place: on
  // the screen, and along the line of sight (where meshes that touch show their order in depth).
  bool WithinHeldPixels(const Mesh& mesh, const glm::mat4& now, const glm::mat4& was) const {
    if (mesh.vertices.empty()) return true;  // draws nothing wherever it stands
    glm::vec3 lo = mesh.vertices[0].position, hi = lo;
    for (const Vertex& v : mesh.vertices) {
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
    }
    constexpr float kLimit = ShownPlaces::kHeldPixels;
    for (int corner = 0; corner < 8; ++corner) {
      const glm::vec4 local((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z, 1.0f);
      const glm::vec4 a = now * local, b = was * local;
      const glm::vec4 ca = clip_ * a, cb = clip_ * b;
      if (ca.w <= 1e-4f || cb.w <= 1e-4f) return false;  // at or behind the eye: no pixel to measure
      const glm::vec2 moved = (glm::vec2(ca) / ca.w - glm::vec2(cb) / cb.w) * halfScreen_;
      if (glm::dot(moved, moved) > kLimit * kLimit) return false;
      if (std::abs(glm::dot(glm::vec3(a - b), forward_)) * depthPixels_ / ca.w > kLimit) return false;
    }
    return true;
  }

  // A UI graph holder draws its object at a scale of its own, so the main camera's pixels say
  // nothing about how far it moved there: every change counts.
  bool UnderHolder(const GameObject& obj) const {
    if (!in_.ui) return false;
    for (const GameObject* o = &obj; o; o = o->Parent())
      for (const gui::DrawCommand& c : in_.ui->commands)
        if (c.object == o) return true;
    return false;
  }

  const FrameInput& in_;
  ShownPlaces* shown_;
  Hasher h_;  // everything but the meshes' places
  Hasher heldPlaces_, drawnPlaces_;
  glm::mat4 clip_{1.0f};
  glm::vec3 forward_{0.0f, 0.0f, 1.0f};
  glm::vec2 halfScreen_{0.0f};
  float depthPixels_ = 0.0f;
};

const glm::mat4* ShownPlaces::Shown(const MeshRenderer* r, std::size_t hint) const {
  if (hint < shown_.size() && shown_[hint].first == r) return &shown_[hint].second;
  for (const Place& p : shown_)
    if (p.first == r) return &p.second;
  return nullptr;
}

std::uint64_t FrameSignature(const FrameInput& in, ShownPlaces* shown) {
  SignatureWalk walk(in, shown);
  Hasher& h = walk.hasher();
  h.Word(static_cast<std::uint64_t>(in.drawableWidth) << 32 | static_cast<std::uint32_t>(in.drawableHeight));
  for (int v : {in.viewport.x, in.viewport.y, in.viewport.width, in.viewport.height}) h.Word(static_cast<std::uint32_t>(v));
  if (in.camera) {
    h.Mat(in.camera->ViewMatrix());
    h.Mat(in.camera->ProjectionMatrix());
    h.Vec(in.camera->backgroundColor);
  }
  if (in.scene && in.camera)
    for (const GameObject* root : in.scene->Roots()) walk.Object(*root);
  if (in.particles)
    for (const Particle& p : *in.particles) {
      h.Vec(p.position);
      h.Float(p.size);
      h.Vec(p.color);
      h.Float(p.angle);
    }
  if (in.ui) AddDrawList(h, *in.ui);
  return walk.Finish();
}

}  // namespace plat::render
