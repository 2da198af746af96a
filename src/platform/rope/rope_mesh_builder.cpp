#include "platform/rope/rope_mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/engine/engine.h"
#include "platform/rope/rope_actor.h"
#include "platform/scene/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/renderer.h"
#include "platform/scene/scene.h"

namespace plat {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kStillPixels = 0.5f;
}

void RopeMeshBuilder::Awake() {
  renderer_ = gameObject().GetComponent<MeshRenderer>();
  if (!renderer_) renderer_ = gameObject().AddComponent<MeshRenderer>();
  if (!renderer_->mesh) renderer_->mesh = std::make_shared<Mesh>();
  actor_ = gameObject().GetComponent<RopeActor>();
}

void RopeMeshBuilder::OnEnable() {
  if (renderer_) renderer_->SetEnabled(true);
}

void RopeMeshBuilder::OnDisable() {
  if (renderer_) renderer_->SetEnabled(false);
}

const std::vector<glm::vec2>& RopeMeshBuilder::RingAngles(int s) {
  if (static_cast<int>(ringAngles_.size()) != s + 1) {
    ringAngles_.resize(s + 1);
    for (int j = 0; j <= s; ++j) {
      float a = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(s);
      ringAngles_[j] = glm::vec2(std::cos(a), std::sin(a));
    }
  }
  return ringAngles_;
}

void RopeMeshBuilder::Ring(int s, const glm::vec3& centre, const glm::vec3& n, const glm::vec3& b, const glm::vec3& along,
                           float ringRadius, float normalTilt, float v) {
  Mesh& mesh = *renderer_->mesh;
  const std::vector<glm::vec2>& angles = RingAngles(s);
  const float ct = std::cos(normalTilt), st = std::sin(normalTilt);
  for (int j = 0; j <= s; ++j) {
    glm::vec3 dir = n * angles[j].x + b * angles[j].y;
    Vertex& vx = mesh.vertices[vertex_++];
    vx.position = centre + dir * ringRadius;
    vx.normal = dir * ct + along * st;
    vx.uv = glm::vec2(static_cast<float>(j) / static_cast<float>(s), v);
  }
}

void RopeMeshBuilder::SyncRadius() {
  if (!actor_) actor_ = gameObject().GetComponent<RopeActor>();
  // The collision radius follows the drawn thickness, so ropes that touch also look touching.
  if (actor_) actor_->radiusScale = thicknessScale;
}

void RopeMeshBuilder::RebuildIfDrawn() {
  if (scene().Drawn())
    Rebuild();
  else
    SyncRadius();
}

namespace {
// World to pixels of the main camera's view, when there is one and a screen to measure on.
struct PixelMapping {
  glm::mat4 clip{1.0f};
  glm::vec2 halfScreen{0.0f};
  glm::vec3 forward{0.0f, 0.0f, 1.0f};
};
std::optional<PixelMapping> MainCameraPixels() {
  const Camera* cam = Camera::Main();
  if (!cam || !Engine::HasCurrent()) return std::nullopt;
  const Engine& e = Engine::Current();
  if (e.ScreenWidth() <= 0 || e.ScreenHeight() <= 0) return std::nullopt;
  return PixelMapping{cam->ProjectionMatrix() * cam->ViewMatrix(),
                      glm::vec2(static_cast<float>(e.ScreenWidth()), static_cast<float>(e.ScreenHeight())) * 0.5f,
                      cam->transform().Forward()};
}
}  // namespace

bool RopeMeshBuilder::StillSinceLastBuild(float radius, int sub, int s) const {
  if (builtPoints_.size() != points_.size() || builtShape_ != glm::vec3(radius, static_cast<float>(sub), static_cast<float>(s)))
    return false;
  // What a rope dying out of its swing still moves is not worth a new mesh (nor a new frame) as
  // long as the tube on the screen stays within half a pixel of the rope. Measured against the
  // last build, so the drawn tube never lags the rope by more, and a slow creep still shows.
  // Motion along the line of sight barely moves a pixel, but where tubes touch their order in
  // depth shows, so that lag is bounded too: half the tube's radius.
  // Without a camera to measure by: a thirtieth of the radius in any direction (a third of a pixel
  // at the game's view).
  const std::optional<PixelMapping> px = MainCameraPixels();
  const glm::mat4 toWorld = transform().LocalToWorldMatrix();
  for (std::size_t i = 0; i < points_.size(); ++i) {
    if (!px) {
      const glm::vec3 d = glm::abs(points_[i] - builtPoints_[i]);
      if (d.x > radius / 30.0f || d.y > radius / 30.0f || d.z > radius / 30.0f) return false;
      continue;
    }
    const glm::vec3 now = glm::vec3(toWorld * glm::vec4(points_[i], 1.0f));
    const glm::vec3 built = glm::vec3(toWorld * glm::vec4(builtPoints_[i], 1.0f));
    if (std::abs(glm::dot(now - built, px->forward)) > radius * 0.5f) return false;
    const glm::vec4 a = px->clip * glm::vec4(now, 1.0f), b = px->clip * glm::vec4(built, 1.0f);
    if (a.w <= 1e-4f || b.w <= 1e-4f) return false;  // at or behind the eye: no pixel to measure
    const glm::vec2 moved = (glm::vec2(a) / a.w - glm::vec2(b) / b.w) * px->halfScreen;
    if (glm::dot(moved, moved) > kStillPixels * kStillPixels) return false;
  }
  return true;
}

void RopeMeshBuilder::Rebuild() {
  if (!renderer_) Awake();
  SyncRadius();
  Mesh& mesh = *renderer_->mesh;
  if (!actor_ || !actor_->HasBlueprint() || actor_->ActiveParticleCount() < 2) {
    if (!mesh.vertices.empty() || !mesh.indices.empty()) {
      mesh.vertices.clear();
      mesh.indices.clear();
      mesh.Touch();
    }
    return;
  }
  int sub = std::clamp(subdivisions, 1, 16);
  int s = std::max(sides, 3);
  if (scene().LowDetail()) {
    // A software rasteriser pays per triangle, and the game's tubes are a dozen pixels wide
    // with particles a few pixels apart: a ring per particle and four fifths of the sides look
    // the same there (a quarter of the triangles).
    sub = std::max(1, sub / 2);
    s = std::max(3, (s * 4 + 2) / 5);
  }
  const int capRings = std::max(2, s / 4);
  const int ringVerts = s + 1;
  // Room for the rope at its full capacity, so a cursor growing it never reallocates mid-play.
  const int fullRings = (actor_->blueprint()->capacity - 1) * sub + 1 + 2 * capRings;
  if (mesh.vertices.capacity() < static_cast<std::size_t>(fullRings) * ringVerts) {
    mesh.vertices.reserve(static_cast<std::size_t>(fullRings) * ringVerts);
    mesh.indices.reserve(static_cast<std::size_t>(fullRings - 1) * s * 6);
    centres_.reserve(fullRings);
    tangents_.reserve(fullRings);
    points_.reserve(actor_->blueprint()->capacity);
    builtPoints_.reserve(actor_->blueprint()->capacity);
  }
  actor_->CopyPositions(points_);
  const glm::mat4 toLocal = transform().WorldToLocalMatrix();
  for (auto& p : points_) p = glm::vec3(toLocal * glm::vec4(p, 1.0f));
  const int n = static_cast<int>(points_.size());
  const float radius = actor_->blueprint()->radius * thicknessScale;
  if (StillSinceLastBuild(radius, sub, s) && !mesh.indices.empty()) return;
  builtPoints_ = points_;
  builtShape_ = glm::vec3(radius, static_cast<float>(sub), static_cast<float>(s));

  // Catmull-Rom through the particles, the ends mirrored so the curve starts and ends on them.
  const int samples = (n - 1) * sub + 1;
  centres_.resize(samples);
  tangents_.resize(samples);
  auto point = [&](int i) {
    if (i < 0) return 2.0f * points_[0] - points_[1];
    if (i >= n) return 2.0f * points_[n - 1] - points_[n - 2];
    return points_[i];
  };
  for (int seg = 0; seg < n - 1; ++seg) {
    const glm::vec3 p0 = point(seg - 1), p1 = point(seg), p2 = point(seg + 1), p3 = point(seg + 2);
    for (int k = 0; k < sub || (seg == n - 2 && k == sub); ++k) {
      float u = static_cast<float>(k) / static_cast<float>(sub);
      glm::vec3 c1 = -p0 + p2, c2 = 2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3, c3 = -p0 + 3.0f * p1 - 3.0f * p2 + p3;
      centres_[seg * sub + k] = 0.5f * (2.0f * p1 + c1 * u + c2 * (u * u) + c3 * (u * u * u));
      glm::vec3 d = 0.5f * (c1 + 2.0f * c2 * u + 3.0f * c3 * (u * u));
      float l = glm::length(d);
      tangents_[seg * sub + k] = l > 1e-7f ? d / l : glm::normalize(p2 - p1 + glm::vec3(0, 1e-6f, 0));
    }
  }

  const int rings = samples + 2 * capRings;
  mesh.vertices.resize(static_cast<std::size_t>(rings) * ringVerts);
  vertex_ = 0;

  // Frames by parallel transport from a fixed reference, so the pattern does not spin as the
  // rope swings.
  glm::vec3 t0 = tangents_[0];
  glm::vec3 ref = std::abs(t0.z) < 0.9f ? glm::vec3(0, 0, -1) : glm::vec3(1, 0, 0);
  glm::vec3 nrm = glm::normalize(ref - t0 * glm::dot(ref, t0));
  const float circumference = 2.0f * kPi * radius;
  float along = 0.0f;

  // Start cap: from the tip to the first ring of the tube.
  for (int r = capRings; r >= 1; --r) {
    float phi = 0.5f * kPi * static_cast<float>(r) / static_cast<float>(capRings);
    glm::vec3 c = centres_[0] - t0 * (radius * std::sin(phi));
    Ring(s, c, nrm, glm::cross(t0, nrm), -t0, radius * std::cos(phi), phi,
         -radius * std::sin(phi) / circumference);
  }
  for (int i = 0; i < samples; ++i) {
    const glm::vec3 t = tangents_[i];
    if (i > 0) {
      along += glm::length(centres_[i] - centres_[i - 1]);
      glm::vec3 projected = nrm - t * glm::dot(nrm, t);
      float l = glm::length(projected);
      nrm = l > 1e-6f ? projected / l : glm::normalize(glm::cross(t, glm::vec3(0.3f, 0.5f, 0.7f)));
    }
    Ring(s, centres_[i], nrm, glm::cross(t, nrm), t, radius, 0.0f, along / circumference);
  }
  const glm::vec3 tn = tangents_[samples - 1];
  for (int r = 1; r <= capRings; ++r) {
    float phi = 0.5f * kPi * static_cast<float>(r) / static_cast<float>(capRings);
    glm::vec3 c = centres_[samples - 1] + tn * (radius * std::sin(phi));
    Ring(s, c, nrm, glm::cross(tn, nrm), tn, radius * std::cos(phi), phi,
         (along + radius * std::sin(phi)) / circumference);
  }

  // Ring i to ring i+1, counter-clockwise seen from outside.
  mesh.indices.resize(static_cast<std::size_t>(rings - 1) * s * 6);
  std::size_t w = 0;
  for (int i = 0; i + 1 < rings; ++i) {
    for (int j = 0; j < s; ++j) {
      std::uint32_t a = static_cast<std::uint32_t>(i * ringVerts + j);
      std::uint32_t b = a + 1, c = a + ringVerts, d = c + 1;
      mesh.indices[w++] = a;
      mesh.indices[w++] = b;
      mesh.indices[w++] = c;
      mesh.indices[w++] = b;
      mesh.indices[w++] = d;
      mesh.indices[w++] = c;
    }
  }
  mesh.Touch();
}

}  // namespace plat
