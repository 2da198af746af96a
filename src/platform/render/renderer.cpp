#include "platform/render/renderer.h"

#include <algorithm>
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
  v.x = (drawableWidth - v.width) / 2;
  v.y = (drawableHeight - v.height) / 2;
  return v;
}

namespace {
void GatherUnder(const GameObject& obj, const std::vector<const GameObject*>* skip, std::vector<Particle>& out) {
  if (!obj.ActiveSelf() || obj.IsDestroyed()) return;
  if (skip && std::find(skip->begin(), skip->end(), &obj) != skip->end()) return;
  for (const auto& c : obj.Components()) {
    const auto* burst = dynamic_cast<const ParticleBurst*>(c.get());
    if (!burst || !burst->Enabled() || burst->Particles().empty()) continue;
    const glm::mat4 m = burst->LocalToWorld();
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

// The frame is drawn into `scene` (multisampled when the driver allows) and resolved into
// `resolved`, which the window and screenshots read.
struct Renderer::Impl {
  RendererDef def;
  int samples = 0;
  int width = 0, height = 0;
  Framebuffer msFbo, resolvedFbo;
  Renderbuffer msColor, msDepth, resolvedColor, resolvedDepth;
  MeshPass meshes;
  UiPass ui;
  std::vector<const GameObject*> graphRoots;
  std::vector<Particle> particles;

  explicit Impl(const RendererDef& d) : def(d), meshes(d.shadowMapSize) {}

  bool MakeTargets(int w, int h, int wantSamples) {
    msFbo.Reset();
    msColor.Reset();
    msDepth.Reset();
    resolvedFbo = NewFramebuffer();
    resolvedColor = NewRenderbuffer();
    resolvedDepth = NewRenderbuffer();
    glBindRenderbuffer(GL_RENDERBUFFER, resolvedColor.Get());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, resolvedDepth.Get());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, resolvedFbo.Get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolvedColor.Get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, resolvedDepth.Get());
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    samples = 0;
    if (wantSamples > 1) {
      msFbo = NewFramebuffer();
      msColor = NewRenderbuffer();
      msDepth = NewRenderbuffer();
      glBindRenderbuffer(GL_RENDERBUFFER, msColor.Get());
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, wantSamples, GL_RGBA8, w, h);
      glBindRenderbuffer(GL_RENDERBUFFER, msDepth.Get());
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, wantSamples, GL_DEPTH24_STENCIL8, w, h);
      glBindFramebuffer(GL_FRAMEBUFFER, msFbo.Get());
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor.Get());
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msDepth.Get());
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        samples = wantSamples;
      } else {  // no multisampling at this size or format: draw straight into the resolve target
        msFbo.Reset();
        msColor.Reset();
        msDepth.Reset();
      }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    width = w;
    height = h;
    return true;
  }

  GLuint DrawTarget() const { return msFbo ? msFbo.Get() : resolvedFbo.Get(); }
};

Renderer::Renderer(const RendererDef& def) {
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  // Desktop GL 3.3 core, or ES 3.0 (WebGL 2), which has everything the renderer uses.
  const bool es = ContextIsEs();
  if (major * 10 + minor < (es ? 30 : 33))
    throw std::runtime_error(std::string(es ? "OpenGL ES 3.0" : "OpenGL 3.3 core") + " is needed; the driver offers " +
                             std::to_string(major) + "." + std::to_string(minor));
  RendererDef d = def;
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  d.msaaSamples = std::clamp(d.msaaSamples, 0, static_cast<int>(maxSamples));
  impl_ = std::make_unique<Impl>(d);
}

Renderer::~Renderer() = default;

int Renderer::Samples() const { return impl_->samples; }

void Renderer::RenderFrame(const FrameInput& in) {
  Impl& m = *impl_;
  if (in.drawableWidth <= 0 || in.drawableHeight <= 0) return;
  if (in.drawableWidth != m.width || in.drawableHeight != m.height) {
    if (!m.MakeTargets(in.drawableWidth, in.drawableHeight, m.def.msaaSamples))
      throw std::runtime_error("cannot create the frame's render target");
  }
  const Viewport vp = in.viewport.width > 0 ? in.viewport : Viewport{0, 0, in.drawableWidth, in.drawableHeight};
  const GLuint target = m.DrawTarget();
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, in.drawableWidth, in.drawableHeight);
  // The bars around the game area: a deep tone of the sky, quiet enough to vanish at the edges.
  glClearColor(0.13f, 0.16f, 0.22f, 1.0f);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glViewport(vp.x, vp.y, vp.width, vp.height);
  glScissor(vp.x, vp.y, vp.width, vp.height);
  glEnable(GL_SCISSOR_TEST);

  m.meshes.DrawSky(in.camera ? in.camera->backgroundColor : glm::vec4(0.55f, 0.78f, 0.93f, 1.0f));
  if (in.scene && in.camera) {
    m.graphRoots.clear();
    if (in.ui)
      for (const gui::DrawCommand& c : in.ui->commands)
        if (c.kind == gui::DrawKind::Graph && c.object) m.graphRoots.push_back(c.object);
    ViewSetup view;
    view.view = in.camera->ViewMatrix();
    view.proj = in.camera->ProjectionMatrix();
    view.eye = in.camera->gameObject().transform().Position();
    m.meshes.DrawScene(*in.scene, view, m.graphRoots, target, vp);
    m.particles.clear();
    if (in.particles) m.particles.insert(m.particles.end(), in.particles->begin(), in.particles->end());
    for (const GameObject* root : in.scene->Roots()) GatherUnder(*root, &m.graphRoots, m.particles);
    m.meshes.DrawParticles(m.particles, view);
  }
  if (in.ui) m.ui.Draw(*in.ui, vp, m.meshes);
  m.meshes.CollectGarbage();

  glDisable(GL_SCISSOR_TEST);
  if (m.msFbo) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.msFbo.Get());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m.resolvedFbo.Get());
    glBlitFramebuffer(0, 0, m.width, m.height, 0, 0, m.width, m.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m.resolvedFbo.Get());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, m.width, m.height, 0, 0, m.width, m.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::vector<std::uint8_t> Renderer::ReadPixels(int& width, int& height) const {
  const Impl& m = *impl_;
  width = m.width;
  height = m.height;
  std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  if (px.empty()) return px;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m.resolvedFbo.Get());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL rows run bottom to top; images run top to bottom.
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> tmp(row);
  for (int y = 0; y < height / 2; ++y) {
    std::uint8_t* a = px.data() + static_cast<std::size_t>(y) * row;
    std::uint8_t* b = px.data() + static_cast<std::size_t>(height - 1 - y) * row;
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  return px;
}

}  // namespace plat::render
