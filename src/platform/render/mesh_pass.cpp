#include "platform/render/mesh_pass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/shaders.h"
#include "platform/render/viewport_cover.h"
#include "platform/scene/game_object.h"
#include "platform/scene/renderer.h"
#include "platform/scene/scene.h"

namespace plat::render {

namespace {
// Light rig, world space (x right, y up, z away from the viewer). The key light sits above the
// viewer's left shoulder, so shadows fall back and to the right where the floor shows them.
const glm::vec3 kKeyDir = glm::normalize(glm::vec3(-0.35f, 0.80f, -0.55f));
const glm::vec3 kKeyColor(0.74f, 0.67f, 0.56f);
const glm::vec3 kFillDir = glm::normalize(glm::vec3(0.6f, 0.35f, -0.7f));
const glm::vec3 kFillColor(0.22f, 0.27f, 0.36f);
const glm::vec3 kRimColor(0.55f, 0.70f, 1.0f);
const glm::vec3 kSkyAmbient(0.36f, 0.40f, 0.48f);
const glm::vec3 kGroundAmbient(0.30f, 0.27f, 0.25f);

bool IsExcluded(const GameObject& obj, const std::vector<const GameObject*>& excluded) {
  for (const GameObject* e : excluded)
    if (e == &obj) return true;
  return false;
}

}  // namespace

Look LookFromName(const std::string& look) {
  static const std::pair<const char*, Look> kNames[] = {
      {"standard", Look::Standard},         {"floor", Look::Floor},
      {"unlit", Look::Unlit},               {"particle", Look::Unlit},
      {"rope_plain", Look::RopePlain},      {"rope_striped", Look::RopeStriped},
      {"rope_braided", Look::RopeBraided},  {"rope_glossy", Look::RopeGlossy},
      {"rope_dotted", Look::RopeDotted},
  };
  for (const auto& [name, l] : kNames)
    if (look == name) return l;
  return Look::Standard;
}

MeshPass::MeshPass(int shadowMapSize, bool cheap)
    : sky_("sky", shaders::kSkyVertex, shaders::kSkyFragment),
      cheap_(cheap),
      emptyVao_(NewVertexArray()),
      shadowSize_(shadowMapSize) {
  if (cheap_) {
    contact_ = Program("contact shadow", shaders::kContactShadowVertex, shaders::kContactShadowFragment);
  } else {
    everyLook_.program = Program("mesh", shaders::MeshVertex(""), shaders::MeshFragment(""));
  }
  // Programs cost a compile on software GL, so the first frame makes only what it draws: the
  // shadow program only with a shadow map, the particle program at the first particle, the low
  // path's programs of each look when it is first drawn.
  if (shadowSize_ > 0) {
    depth_ = Program("shadow", shaders::kShadowVertex, shaders::kShadowFragment);
    shadowTex_ = NewTexture();
    glBindTexture(GL_TEXTURE_2D, shadowTex_.Get());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);  // ES insists on this type
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    shadowFbo_ = NewFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_.Get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_.Get(), 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      shadowFbo_.Reset();
      shadowTex_.Reset();
      shadowSize_ = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  particleVao_ = NewVertexArray();
  particleVbo_ = NewBuffer();
  glBindVertexArray(particleVao_.Get());
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_.Get());
  // position 3, corner 2, square flag 1, colour 4
  const GLsizei stride = 10 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
  glBindVertexArray(0);
}

void MeshPass::DrawSky(const glm::vec4& background, bool behindScene) {
  glm::vec3 top(background);
  glm::vec3 bottom = glm::mix(top, glm::vec3(1.0f, 0.96f, 0.90f), 0.6f);
  sky_.Use();
  sky_.Set("uTop", top);
  sky_.Set("uBottom", bottom);
  sky_.Set("uGlow", glm::vec3(0.10f, 0.09f, 0.07f));
  // The sky lies at the far plane (depth 1, the cleared value): behind the scene it fills only
  // what no opaque surface covered, and early depth tests skip the rest.
  if (behindScene) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glBindVertexArray(emptyVao_.Get());
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);
}

MeshPass::GpuMesh* MeshPass::Upload(const std::shared_ptr<Mesh>& mesh) {
  if (!mesh || mesh->indices.empty() || mesh->vertices.empty()) return nullptr;
  GpuMesh& g = meshes_[mesh.get()];
  if (g.source.expired() || g.source.lock() != mesh) {  // new, or an old address reused
    g = GpuMesh{};
    g.source = mesh;
  }
  if (g.revision == mesh->revision && g.vao) return &g;
  if (!g.vao) {
    g.vao = NewVertexArray();
    g.vbo = NewBuffer();
    g.ibo = NewBuffer();
    glBindVertexArray(g.vao.Get());
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo.Get());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo.Get());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
  } else {
    glBindVertexArray(g.vao.Get());
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo.Get());
  }
  // Dynamic meshes (rope tubes) change every frame; a fresh store each time lets the driver
  // orphan the old one instead of waiting for the GPU.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(Vertex)), mesh->vertices.data(),
               GL_DYNAMIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)),
               mesh->indices.data(), GL_DYNAMIC_DRAW);
  glBindVertexArray(0);
  g.indexCount = static_cast<GLsizei>(mesh->indices.size());
  g.revision = mesh->revision;
  g.boundsMin = g.boundsMax = mesh->vertices.front().position;
  for (const Vertex& v : mesh->vertices) {
    g.boundsMin = glm::min(g.boundsMin, v.position);
    g.boundsMax = glm::max(g.boundsMax, v.position);
  }
  g.quad = mesh->vertices.size() == 4 && mesh->indices.size() == 6;
  if (g.quad) {
    for (std::size_t i = 0; i < 4; ++i) g.quadCorners[i] = mesh->vertices[i].position;
    std::copy(mesh->indices.begin(), mesh->indices.end(), g.quadTriangles.begin());
  }
  return &g;
}

void MeshPass::CollectGarbage() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.source.expired())
      it = meshes_.erase(it);
    else
      ++it;
  }
}

void MeshPass::Collect(const GameObject& obj, const std::vector<const GameObject*>& excluded, const ViewSetup& view) {
  if (!obj.ActiveSelf() || obj.IsDestroyed() || IsExcluded(obj, excluded)) return;
  if (const MeshRenderer* r = obj.GetComponent<MeshRenderer>(); r && r->Enabled()) {
    if (GpuMesh* g = Upload(r->mesh)) {
      Item it{r, g, obj.transform().LocalToWorldMatrix(), LookFromName(r->material.look), false, 0.0f};
      it.transparent = r->material.Color().a < 0.999f;
      glm::vec3 c = glm::vec3(it.model * glm::vec4((g->boundsMin + g->boundsMax) * 0.5f, 1.0f));
      it.depth = -(view.view * glm::vec4(c, 1.0f)).z;
      items_.push_back(it);
    }
  }
  for (const GameObject* ch : obj.Children()) Collect(*ch, excluded, view);
}

void MeshPass::RenderShadowMap() {
  haveShadow_ = false;
  if (shadowSize_ <= 0) return;
  // Fit an orthographic light frustum around the casters; the floor itself casts nothing, and a
  // shadow lands at its caster's place in light space, so the casters' box is all we need in
  // x and y. Depth must reach every receiver.
  glm::mat4 lightView = glm::lookAt(kKeyDir * 20.0f, glm::vec3(0.0f), glm::vec3(0, 1, 0));
  glm::vec3 casterMin(1e30f), casterMax(-1e30f), allMin(1e30f), allMax(-1e30f);
  bool anyCaster = false;
  for (const Item& it : items_) {
    for (int i = 0; i < 8; ++i) {
      glm::vec3 corner((i & 1) ? it.gpu->boundsMax.x : it.gpu->boundsMin.x, (i & 2) ? it.gpu->boundsMax.y : it.gpu->boundsMin.y,
                       (i & 4) ? it.gpu->boundsMax.z : it.gpu->boundsMin.z);
      glm::vec3 l = glm::vec3(lightView * it.model * glm::vec4(corner, 1.0f));
      allMin = glm::min(allMin, l);
      allMax = glm::max(allMax, l);
      if (it.renderer->castShadows && it.look != Look::Floor && it.look != Look::Unlit) {
        casterMin = glm::min(casterMin, l);
        casterMax = glm::max(casterMax, l);
        anyCaster = true;
      }
    }
  }
  if (!anyCaster) return;
  const float margin = 0.3f;
  glm::mat4 lightProj = glm::ortho(casterMin.x - margin, casterMax.x + margin, casterMin.y - margin, casterMax.y + margin,
                                   -allMax.z - 1.0f, -allMin.z + 1.0f);
  lightViewProj_ = lightProj * lightView;

  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_.Get());
  glViewport(0, 0, shadowSize_, shadowSize_);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  depth_.Use();
  depth_.Set("uLightViewProj", lightViewProj_);
  for (const Item& it : items_) {
    if (!it.renderer->castShadows || it.look == Look::Floor || it.look == Look::Unlit || it.transparent) continue;
    depth_.Set("uModel", it.model);
    glBindVertexArray(it.gpu->vao.Get());
    glDrawElements(GL_TRIANGLES, it.gpu->indexCount, GL_UNSIGNED_INT, nullptr);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  haveShadow_ = true;
}

void MeshPass::SetLights(const ViewSetup& view, bool shadows) {
  lightsView_ = view;
  lightsShadowed_ = shadows && haveShadow_;
  ++lightsVersion_;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shadowTex_.Get());
}

MeshPass::MeshProgram& MeshPass::ProgramFor(Look look) {
  if (!cheap_) return everyLook_;
  MeshProgram& m = byLook_[static_cast<std::size_t>(look)];
  if (m.program.Id() != 0) return m;
  // The floor lit per vertex and the unlit surfaces by the flat shader; every other look alone
  // in a program of its own: llvmpipe runs every branch of a shader under a mask, so one program
  // for all would cost every look's pattern on every pixel.
  const std::string defines = "#define LOOK " + std::to_string(static_cast<int>(look)) + "\n";
  const std::string name = "mesh (look " + std::to_string(static_cast<int>(look)) + ")";
  if (look == Look::Floor)
    m.program = Program(name.c_str(), shaders::MeshVertex(defines + "#define LIGHT_PER_VERTEX\n"),
                        shaders::FlatFragment(defines));
  else if (look == Look::Unlit)
    m.program = Program(name.c_str(), shaders::MeshVertex(defines), shaders::FlatFragment(defines));
  else
    m.program = Program(name.c_str(), shaders::MeshVertex(defines), shaders::MeshFragment(defines + "#define NO_SHADOW_MAP\n"));
  return m;
}

const Program& MeshPass::UseProgramFor(Look look) {
  MeshProgram& m = ProgramFor(look);
  const Program& p = m.program;
  p.Use();
  if (m.lightsVersion == lightsVersion_) return p;
  m.lightsVersion = lightsVersion_;
  p.Set("uViewProj", lightsView_.proj * lightsView_.view);
  p.Set("uEye", lightsView_.eye);
  p.Set("uKeyDir", kKeyDir);
  p.Set("uKeyColor", kKeyColor);
  p.Set("uFillDir", kFillDir);
  p.Set("uFillColor", kFillColor);
  p.Set("uRimColor", kRimColor);
  p.Set("uSkyAmbient", kSkyAmbient);
  p.Set("uGroundAmbient", kGroundAmbient);
  p.Set("uLightViewProj", lightViewProj_);
  p.Set("uHasShadow", lightsShadowed_ ? 1 : 0);
  p.Set("uShadowTexel", shadowSize_ > 0 ? 1.0f / static_cast<float>(shadowSize_) : 0.0f);
  p.Set("uShadow", 0);
  return p;
}

void MeshPass::DrawItem(const Item& it) {
  const Material& m = it.renderer->material;
  const Program& lit = UseProgramFor(it.look);
  glm::vec4 color = m.Color();
  lit.Set("uModel", it.model);
  lit.Set("uNormalMat", glm::transpose(glm::inverse(glm::mat3(it.model))));
  lit.Set("uLook", static_cast<int>(it.look));
  lit.Set("uColor", color);
  lit.Set("uEmission", m.GetColor("_EmissionColor"));
  lit.Set("uSmooth", m.GetFloat("_Smoothness", 0.3f));
  lit.Set("uMetallic", m.GetFloat("_Metallic", 0.0f));
  // The look's pattern numbers, named as the rope materials name them; the defaults are those
  // materials' own values, so a material that names only its look still shows it.
  // Names are std::strings made once: a few are too long for the small-string buffer, and a
  // frame should not allocate.
  struct PatternField {
    std::string name;
    float fallback;
  };
  static const PatternField kPatterns[][4] = {
      /* plain   */ {{"fiberScale", 24.0f}, {"fiberDepth", 0.08f}, {"", 0}, {"", 0}},
      /* striped */ {{"stripeCount", 2.0f}, {"stripeWidth", 0.35f}, {"stripeTwist", 1.5f}, {"stripeBrightness", 1.6f}},
      /* braided */ {{"strands", 3.0f}, {"braidPitch", 1.2f}, {"grooveDepth", 0.45f}, {"grooveDarkness", 0.55f}},
      /* glossy  */ {{"specularPower", 64.0f}, {"specularStrength", 0.9f}, {"fresnel", 0.5f}, {"", 0}},
      /* dotted  */ {{"dotsAround", 4.0f}, {"dotSpacing", 0.9f}, {"dotRadius", 0.22f}, {"dotBrightness", 0.45f}},
  };
  static const std::string kRimLight = "rimLight";
  glm::vec4 pattern(0.0f);
  float rim = 0.1f;
  const int rope = static_cast<int>(it.look) - static_cast<int>(Look::RopePlain);
  if (rope >= 0 && rope < 5) {
    for (int i = 0; i < 4; ++i)
      if (!kPatterns[rope][i].name.empty()) pattern[i] = m.GetFloat(kPatterns[rope][i].name, kPatterns[rope][i].fallback);
    rim = 0.15f;
  }
  lit.Set("uPat", pattern);
  // The colour-safe look's per-rope mark (0 none); only rope looks wear one.
  static const std::string kSafeMark = "_SafeMark";
  lit.Set("uMark", rope >= 0 && rope < 5 ? static_cast<int>(m.GetFloat(kSafeMark, 0.0f) + 0.5f) : 0);
  lit.Set("uRim", m.GetFloat(kRimLight, rim));
  glBindVertexArray(it.gpu->vao.Get());
  glDrawElements(GL_TRIANGLES, it.gpu->indexCount, GL_UNSIGNED_INT, nullptr);
}

bool MeshPass::SkyHidden(const ViewSetup& view) {
  const glm::mat4 viewProj = view.proj * view.view;
  screenQuads_.clear();
  for (const Item& it : items_)
    if (!it.transparent && it.gpu->quad)
      if (auto q = ProjectQuad(viewProj * it.model, it.gpu->quadCorners, it.gpu->quadTriangles)) screenQuads_.push_back(*q);
  return !screenQuads_.empty() && cover_.Covered(screenQuads_);
}

void MeshPass::DrawScene(const Scene& scene, const ViewSetup& view, const std::vector<const GameObject*>& excluded,
                         GLuint target, const Viewport& vp, const glm::vec4& sky) {
  items_.clear();
  for (const GameObject* root : scene.Roots()) Collect(*root, excluded, view);
  RenderShadowMap();
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(vp.x, vp.y, vp.width, vp.height);
  glScissor(vp.x, vp.y, vp.width, vp.height);
  glEnable(GL_SCISSOR_TEST);
  // Opaque first, then transparent ones back to front without depth writes.
  std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    if (a.transparent != b.transparent) return !a.transparent;
    return a.transparent && a.depth > b.depth;
  });
  const bool contactShadows = cheap_ && !haveShadow_;
  haveFloor_ = false;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // The view flips handedness (determinant -1), so winding flips too; the meshes are cheap enough
  // that drawing both faces is simpler than getting every primitive's winding right.
  glDisable(GL_CULL_FACE);
  SetLights(view, true);
  if (contactShadows) {  // each opaque pixel says whether the floor is what shows there
    glEnable(GL_STENCIL_TEST);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  }
  // The game's backdrop usually fills the view: the sky behind it would cost a depth test on
  // every pixel (and a shader variant at start-up) for nothing.
  const bool skyHidden = SkyHidden(view);
  // After the opaque items: the contact shadows on them, the sky behind them.
  auto finishOpaque = [&] {
    if (contactShadows) {
      glDisable(GL_STENCIL_TEST);
      DrawContactShadows(view);
    }
    if (!skyHidden) DrawSky(sky, true);
  };
  bool opaqueDone = false;
  for (const Item& it : items_) {
    if (it.transparent && !opaqueDone) {
      finishOpaque();
      opaqueDone = true;
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
    }
    if (contactShadows && !it.transparent) {
      const bool floor = it.look == Look::Floor;
      glStencilFunc(GL_ALWAYS, floor ? 1 : 0, 0xFF);
      if (floor && !haveFloor_) {
        floorY_ = (it.model * glm::vec4(it.gpu->boundsMax, 1.0f)).y;
        haveFloor_ = true;
      }
    }
    DrawItem(it);
  }
  if (!opaqueDone) finishOpaque();
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void MeshPass::DrawContactShadows(const ViewSetup& view) {
  if (!haveFloor_ || contact_.Id() == 0) return;
  contact_.Use();
  contact_.Set("uViewProj", view.proj * view.view);
  contact_.Set("uKeyDir", kKeyDir);
  contact_.Set("uFloorY", floorY_);
  // Darkest where a caster lies on the floor, gone 0.7 units above it.
  contact_.Set("uStrength", 0.5f);
  contact_.Set("uFade", 0.7f);
  glEnable(GL_STENCIL_TEST);
  // Floor pixels only, each darkened once however many casters overlap there.
  glStencilFunc(GL_EQUAL, 1, 0xFF);
  glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.0f, -4.0f);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  for (const Item& it : items_) {
    if (!it.renderer->castShadows || it.look == Look::Floor || it.look == Look::Unlit || it.transparent) continue;
    contact_.Set("uModel", it.model);
    glBindVertexArray(it.gpu->vao.Get());
    glDrawElements(GL_TRIANGLES, it.gpu->indexCount, GL_UNSIGNED_INT, nullptr);
  }
  glDisable(GL_BLEND);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_STENCIL_TEST);
  glDepthMask(GL_TRUE);
}

void MeshPass::DrawSubtree(const GameObject& root, const ViewSetup& view) {
  items_.clear();
  Collect(root, {}, view);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  SetLights(view, false);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (const Item& it : items_) DrawItem(it);
  glDisable(GL_BLEND);
}

void MeshPass::DrawParticles(const std::vector<Particle>& particles, const ViewSetup& view) {
  if (particles.empty()) return;
  const glm::vec3 right(view.view[0][0], view.view[1][0], view.view[2][0]);
  const glm::vec3 up(view.view[0][1], view.view[1][1], view.view[2][1]);
  static const float kCorners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
  // Blended ones first, additive glows over them: two runs, one upload.
  particleVerts_.clear();
  GLsizei blended = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (const Particle& p : particles) {
      if (p.additive != (pass == 1)) continue;
      const float h = p.size * 0.5f, c = std::cos(p.angle), s = std::sin(p.angle);
      for (const auto& k : kCorners) {
        const float rx = (k[0] * c - k[1] * s) * h, ry = (k[0] * s + k[1] * c) * h;
        glm::vec3 pos = p.position + right * rx + up * ry;
        particleVerts_.insert(particleVerts_.end(), {pos.x, pos.y, pos.z, k[0], k[1], p.square ? 1.0f : 0.0f, p.color.r,
                                                     p.color.g, p.color.b, p.color.a});
      }
    }
    if (pass == 0) blended = static_cast<GLsizei>(particleVerts_.size() / 10);
  }
  const auto total = static_cast<GLsizei>(particleVerts_.size() / 10);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_.Get());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleVerts_.size() * sizeof(float)), particleVerts_.data(), GL_STREAM_DRAW);
  if (particle_.Id() == 0) particle_ = Program("particle", shaders::kParticleVertex, shaders::kParticleFragment);
  particle_.Use();
  particle_.Set("uViewProj", view.proj * view.view);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBindVertexArray(particleVao_.Get());
  if (blended > 0) {
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_TRIANGLES, 0, blended);
  }
  if (total > blended) {
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    glDrawArrays(GL_TRIANGLES, blended, total - blended);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace plat::render
