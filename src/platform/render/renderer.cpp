/*
 * Draws one frame from a scene, loose particles and a UI draw list, and can read it back as an
 * image. The Renderer constructor settles quality, sample count and scale against the driver and
 * hands them to Impl, which owns the render targets and the mesh and UI passes. RenderFrame
 * rebuilds the targets when the drawable changes size, clears, draws meshes, particles and UI in
 * that order, then presents. Present and ReadPixels depend on the sizes and framebuffers the last
 * MakeTargets chose. Renderer needs its GL context current while it is built, draws or reads.
 */
#include "platform/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/gui/draw_list.h"
#include "platform/render/gl_util.h"
#include "platform/render/mesh_pass.h"
#include "platform/render/ui_pass.h"
#include "platform/pool/particle_burst.h"
#include "platform/scene/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace plat::render {

// Finds the largest centred rectangle with the design's aspect ratio. A 750 x 1334 design in a
// 1000 x 1334 drawable gives 750 x 1334 at x = 125. A size of zero or less gives an empty
// viewport, which RenderFrame takes to mean the whole drawable.
Viewport FitViewport(int drawableWidth, int drawableHeight, int designWidth, int designHeight) {
  if (drawableWidth <= 0 || drawableHeight <= 0 || designWidth <= 0 || designHeight <= 0) return {0, 0, 0, 0};
  // Integer cross-multiplication keeps an exact fit exact (750 x 1334 stays 750 x 1334).
  long long wByH = static_cast<long long>(drawableWidth) * designHeight;
  long long hByW = static_cast<long long>(drawableHeight) * designWidth;
  Viewport v;
  if (wByH > hByW) {  // wider than the design: bars left and right
    v.height = drawableHeight;
    v.width = static_cast<int>(hByW / designHeight);
  } else {
    v.width = drawableWidth;
    v.height = static_cast<int>(wByH / designWidth);
  }
  // An odd remainder rounds down: 251 spare columns put 125 on the left and 126 on the right.
  v.x = (drawableWidth - v.width) / 2;
  v.y = (drawableHeight - v.height) / 2;
  return v;
}

namespace {
// Walks the tree depth first and appends world-space copies to out without clearing it. An
// inactive, destroyed or skipped object ends the walk at that point, so its children are left out
// too.
void GatherUnder(const GameObject& obj, const std::vector<const GameObject*>* skip, std::vector<Particle>& out) {
  if (!obj.ActiveSelf() || obj.IsDestroyed()) return;
  if (skip && std::find(skip->begin(), skip->end(), &obj) != skip->end()) return;
  for (const auto& c : obj.Components()) {
    const auto* burst = dynamic_cast<const ParticleBurst*>(c.get());
    if (!burst || !burst->Enabled() || burst->Particles().empty()) continue;
    const glm::mat4 m = burst->LocalToWorld();
    // A particle has a single size, so a non-uniform scale is reduced to the mean of its absolute
    // axes: (2, 1, -3) gives 2. Without the absolute values a mirrored axis would cancel the
    // others.
    const glm::vec3 s = obj.transform().LossyScale();
    const float scale = (std::abs(s.x) + std::abs(s.y) + std::abs(s.z)) / 3.0f;
    for (const plat::Particle& p : burst->Particles()) {
      if (p.size <= 0 || p.color.a <= 0) continue;
      out.push_back({glm::vec3(m * glm::vec4(p.position, 1.0f)), p.size * scale, p.color, p.angle, burst->additive,
                     burst->shape == ParticleShape::Square});
    }
  }
  for (const GameObject* ch : obj.Children()) GatherUnder(*ch, skip, out);
}
}  // namespace

void GatherParticles(const GameObject& root, std::vector<Particle>& out) { GatherUnder(root, nullptr, out); }

// A case-sensitive substring match, because drivers add version details around the name. An empty
// string matches none of them, so Auto quality then takes the full path.
bool IsSoftwareRenderer(std::string_view glRenderer) {
  for (std::string_view soft : {"llvmpipe", "softpipe", "swrast", "SwiftShader", "Software Rasterizer"})
    if (glRenderer.find(soft) != std::string_view::npos) return true;
  return false;
}

namespace {
// Whether the window's own framebuffer has the depth and stencil the 3D pass needs.
bool WindowHasDepthStencil() {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Sizes may only be asked of attachments that exist (WebGL reports an error otherwise).
  auto bits = [](GLenum attachment, GLenum sizeName) {
    // A missing attachment keeps size 0 and so fails the thresholds below.
    GLint type = GL_NONE, size = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    if (type != GL_NONE) glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, sizeName, &size);
    return size;
  };
  return bits(GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE) >= 16 &&
         bits(GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE) >= 8;
}

// The lower bound of 1 keeps a tiny drawable from getting an empty target: 1 x 0.25 rounds to 0
// and becomes 1.
int Scaled(int size, float scale) { return std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * scale))); }
}  // namespace

// The frame is drawn into `msFbo` (multisampled when the driver allows) and resolved into
// `resolvedFbo`, which the window and screenshots read; without multisampling straight into
// `resolvedFbo`; on the low path without a kept frame or a scale, straight into the window.
struct Renderer::Impl {
  // The constructor's adjusted copy, with samples and scale already clamped, not the caller's own
  // values.
  RendererDef def;
  bool low = false;
  bool windowTarget = false;  // draws into framebuffer 0
  std::string glRenderer;
  // The count actually in use; it stays 0 when multisampling was refused, whatever def asks for.
  int samples = 0;
  // Zero until the first frame, so that the size check in RenderFrame makes the targets then.
  int width = 0, height = 0;          // the drawable
  int targetW = 0, targetH = 0;       // what is drawn (the drawable x render scale)
  Framebuffer msFbo, resolvedFbo;
  Renderbuffer msColor, msDepth, resolvedColor, resolvedDepth;
  MeshPass meshes;
  UiPass ui;
  // These two lists are refilled each frame and kept here so their storage is reused.
  std::vector<const GameObject*> graphRoots;
  std::vector<Particle> particles;

  Impl(const RendererDef& d, bool lowPath, std::string rendererName)
      : def(d), low(lowPath), glRenderer(std::move(rendererName)), meshes(d.shadowMapSize, lowPath) {}

  // Drops the old targets before making new ones for a w x h drawable. It returns false only when
  // the resolve framebuffer is incomplete; a refused multisampled one falls back to drawing
  // without it.
  bool MakeTargets(int w, int h) {
    msFbo.Reset();
    msColor.Reset();
    msDepth.Reset();
    resolvedFbo.Reset();
    resolvedColor.Reset();
    resolvedDepth.Reset();
    width = w;
    height = h;
    targetW = Scaled(w, def.renderScale);
    targetH = Scaled(h, def.renderScale);
    samples = 0;
    // Every condition must hold, since the window can neither keep a frame nor be drawn at another
    // size. The framebuffer query stands last, so the driver is asked only when the rest allows
    // it.
    windowTarget = !def.keepFrame && def.msaaSamples <= 1 && targetW == w && targetH == h && WindowHasDepthStencil();
    if (windowTarget) return true;
    resolvedFbo = NewFramebuffer();
    resolvedColor = NewRenderbuffer();
    resolvedDepth = NewRenderbuffer();
    glBindRenderbuffer(GL_RENDERBUFFER, resolvedColor.Get());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, targetW, targetH);
    glBindRenderbuffer(GL_RENDERBUFFER, resolvedDepth.Get());
    // Depth and stencil are needed here even with multisampling requested, because this target is
    // drawn into directly if that fails. The stencil bits carry the floor mask of the contact
    // shadows.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, targetW, targetH);
    glBindFramebuffer(GL_FRAMEBUFFER, resolvedFbo.Get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolvedColor.Get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, resolvedDepth.Get());
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    if (def.msaaSamples > 1) {
      msFbo = NewFramebuffer();
      msColor = NewRenderbuffer();
      msDepth = NewRenderbuffer();
      glBindRenderbuffer(GL_RENDERBUFFER, msColor.Get());
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, def.msaaSamples, GL_RGBA8, targetW, targetH);
      glBindRenderbuffer(GL_RENDERBUFFER, msDepth.Get());
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, def.msaaSamples, GL_DEPTH24_STENCIL8, targetW, targetH);
      glBindFramebuffer(GL_FRAMEBUFFER, msFbo.Get());
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor.Get());
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msDepth.Get());
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        samples = def.msaaSamples;
      } else {  // no multisampling at this size or format: draw straight into the resolve target
        msFbo.Reset();
        msColor.Reset();
        msDepth.Reset();
      }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
  }

  // Meaningful only when windowTarget is false; otherwise neither framebuffer exists, and
  // RenderFrame uses 0 instead.
  GLuint DrawTarget() const { return msFbo ? msFbo.Get() : resolvedFbo.Get(); }

  // The multisampled frame resolved, then shown in the window (scaled up when drawn smaller).
  void Present() {
    if (windowTarget) return;
    if (msFbo) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo.Get());
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolvedFbo.Get());
      // GL requires equal source and destination sizes when resolving samples, so any scaling has
      // to wait for the second blit.
      glBlitFramebuffer(0, 0, targetW, targetH, 0, 0, targetW, targetH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolvedFbo.Get());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const bool scaled = targetW != width || targetH != height;
    glBlitFramebuffer(0, 0, targetW, targetH, 0, 0, width, height, GL_COLOR_BUFFER_BIT, scaled ? GL_LINEAR : GL_NEAREST);
  }
};

Renderer::Renderer(const RendererDef& def) {
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  // Desktop GL 3.3 core, or ES 3.0 (WebGL 2), which has everything the renderer uses.
  const bool es = ContextIsEs();
  // Folds the version into one number for the comparison: 3.3 becomes 33 and 4.1 becomes 41.
  if (major * 10 + minor < (es ? 30 : 33))
    throw std::runtime_error(std::string(es ? "OpenGL ES 3.0" : "OpenGL 3.3 core") + " is needed; the driver offers " +
                             std::to_string(major) + "." + std::to_string(minor));
  const GLubyte* name = glGetString(GL_RENDERER);
  std::string rendererName = name ? reinterpret_cast<const char*>(name) : "";
  // An explicit quality setting wins; the driver's name counts only under Auto.
  const bool low = def.quality == Quality::Low || (def.quality == Quality::Auto && IsSoftwareRenderer(rendererName));
  RendererDef d = def;
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // A request for 8 samples on a driver that offers 4 becomes 4.
  d.msaaSamples = low ? 0 : std::clamp(d.msaaSamples, 0, static_cast<int>(maxSamples));
  // Size 0 makes MeshPass skip its shadow map, and its low path then draws contact shadows
  // instead.
  if (low) d.shadowMapSize = 0;
  // Non-finite values are replaced first, because NaN would pass through clamp unchanged. A scale
  // of 0.1 becomes 0.25.
  d.renderScale = std::clamp(std::isfinite(d.renderScale) ? d.renderScale : 1.0f, 0.25f, 1.0f);
  // Building Impl compiles shaders through MeshPass, so it must follow the version check.
  impl_ = std::make_unique<Impl>(d, low, std::move(rendererName));
}

// Defined here because destroying impl_ needs the complete Impl type.
Renderer::~Renderer() = default;

int Renderer::Samples() const { return impl_->samples; }
bool Renderer::LowQuality() const { return impl_->low; }
const std::string& Renderer::GlRenderer() const { return impl_->glRenderer; }

void Renderer::RenderFrame(const FrameInput& in) {
  Impl& m = *impl_;
  // A drawable with no area, such as a minimised window, skips the frame and leaves the existing
  // targets alone.
  if (in.drawableWidth <= 0 || in.drawableHeight <= 0) return;
  if (in.drawableWidth != m.width || in.drawableHeight != m.height) {
    if (!m.MakeTargets(in.drawableWidth, in.drawableHeight))
      throw std::runtime_error("cannot create the frame's render target");
  }
  Viewport vp = in.viewport.width > 0 ? in.viewport : Viewport{0, 0, in.drawableWidth, in.drawableHeight};
  if (m.targetW != m.width || m.targetH != m.height) {
    const float sx = static_cast<float>(m.targetW) / static_cast<float>(m.width);
    const float sy = static_cast<float>(m.targetH) / static_cast<float>(m.height);
    // Both edges are scaled and rounded, and the size is taken from their difference, so rounding
    // cannot push the far edge off its place. At half scale, x = 125 and width 750 give edges 63
    // and 438, so the width is 375. The far edges must be computed before vp.x and vp.y are
    // overwritten.
    const int x1 = static_cast<int>(std::lround(static_cast<float>(vp.x + vp.width) * sx));
    const int y1 = static_cast<int>(std::lround(static_cast<float>(vp.y + vp.height) * sy));
    vp.x = static_cast<int>(std::lround(static_cast<float>(vp.x) * sx));
    vp.y = static_cast<int>(std::lround(static_cast<float>(vp.y) * sy));
    vp.width = std::max(1, x1 - vp.x);
    vp.height = std::max(1, y1 - vp.y);
  }
  const GLuint target = m.windowTarget ? 0 : m.DrawTarget();
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  // Clearing obeys the scissor box, so a box left on would keep the bars from being cleared.
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, m.targetW, m.targetH);
  // The bars around the game area: a deep tone of the sky, quiet enough to vanish at the edges.
  glClearColor(0.13f, 0.16f, 0.22f, 1.0f);
  glClearDepth(1.0);
  glClearStencil(0);
  // Clearing also obeys the stencil write mask; bits masked off would keep last frame's values.
  glStencilMask(0xFF);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glViewport(vp.x, vp.y, vp.width, vp.height);
  glScissor(vp.x, vp.y, vp.width, vp.height);
  glEnable(GL_SCISSOR_TEST);

  const glm::vec4 sky = in.camera ? in.camera->backgroundColor : glm::vec4(0.55f, 0.78f, 0.93f, 1.0f);
  if (in.scene && in.camera) {
    // Objects that the UI list names as graphs are gathered first, so that both the scene draw and
    // the particle walk below leave them out.
    m.graphRoots.clear();
    if (in.ui)
      for (const gui::DrawCommand& c : in.ui->commands)
        if (c.kind == gui::DrawKind::Graph && c.object) m.graphRoots.push_back(c.object);
    ViewSetup view;
    view.view = in.camera->ViewMatrix();
    view.proj = in.camera->ProjectionMatrix();
    view.eye = in.camera->gameObject().transform().Position();
    // Must come before the particles, which are tested against the depth it writes. It also
    // rebinds the target and viewport after its shadow pass.
    m.meshes.DrawScene(*in.scene, view, m.graphRoots, target, vp, sky);
    m.particles.clear();
    // The caller's particles go ahead of the scene's. DrawParticles does not sort by distance, so
    // within the blended run this order decides what lies on top.
    if (in.particles) m.particles.insert(m.particles.end(), in.particles->begin(), in.particles->end());
    for (const GameObject* root : in.scene->Roots()) GatherUnder(*root, &m.graphRoots, m.particles);
    m.meshes.DrawParticles(m.particles, view);
  } else {
    m.meshes.DrawSky(sky, false);
  }
  if (in.ui) m.ui.Draw(*in.ui, vp, m.meshes);
  // Runs after the last draw, because the mesh items hold raw pointers to the cached GPU meshes
  // that this may erase.
  m.meshes.CollectGarbage();

  // Blits obey the scissor test as well; left on, it would keep the bars out of the window.
  glDisable(GL_SCISSOR_TEST);
  m.Present();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Returns tightly packed RGBA rows, top row first, at the size that was drawn, not the window's:
// at scale 0.5 a 1000 x 800 drawable gives 500 x 400. Before the first frame the size is 0 x 0 and
// the result is empty.
std::vector<std::uint8_t> Renderer::ReadPixels(int& width, int& height) const {
  const Impl& m = *impl_;
  width = m.resolvedFbo ? m.targetW : m.width;
  height = m.resolvedFbo ? m.targetH : m.height;
  std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  if (px.empty()) return px;
  // The frame as drawn: the kept target, or the window's back buffer before the swap.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m.resolvedFbo ? m.resolvedFbo.Get() : 0);
  if (!m.resolvedFbo) glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL rows run bottom to top; images run top to bottom.
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> tmp(row);
  // Swaps rows from the outside in. With a height of 5, rows 0 and 4 then 1 and 3 change places,
  // and row 2 stays.
  for (int y = 0; y < height / 2; ++y) {
    std::uint8_t* a = px.data() + static_cast<std::size_t>(y) * row;
    std::uint8_t* b = px.data() + static_cast<std::size_t>(height - 1 - y) * row;
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  // Blending can leave partial alpha in the target, which would show as see-through areas in a
  // saved image, so every pixel is made opaque.
  for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  return px;
}

}  // namespace plat::render
