/*
 * Builds the primitive shapes as vertex and index lists. Flat shapes are put together from Quad,
 * which appends one rectangle to a mesh. Round shapes describe only their outline as a profile,
 * which Lathe sweeps around the y axis. Where an edge must look sharp, the position is repeated
 * with a different normal, because a shared vertex would blend the shading.
 */
#include "platform/scene/mesh.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

namespace plat {

namespace {
using u32 = std::uint32_t;

void Quad(Mesh& m, glm::vec3 o, glm::vec3 du, glm::vec3 dv, glm::vec3 n) {
  // Indices are offset by the vertices already present, so the second quad of a mesh uses 4, 5, 6
  // and 4, 6, 7.
  u32 b = static_cast<u32>(m.vertices.size());
  m.vertices.push_back({o, n, {0, 0}});
  m.vertices.push_back({o + du, n, {1, 0}});
  m.vertices.push_back({o + du + dv, n, {1, 1}});
  m.vertices.push_back({o + dv, n, {0, 1}});
  m.indices.insert(m.indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
}

// A surface of revolution around y from a profile of (radius, y, normal radial, normal y).
std::shared_ptr<Mesh> Lathe(const std::vector<glm::vec4>& profile, int segments) {
  auto m = std::make_shared<Mesh>();
  int rings = static_cast<int>(profile.size());
  for (int r = 0; r < rings; ++r) {
    // Each ring has segments + 1 vertices. The last lies on the first but has u = 1 instead of 0,
    // so a texture closes at the seam without running backwards.
    for (int s = 0; s <= segments; ++s) {
      float a = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
      float c = std::cos(a), sn = std::sin(a);
      const glm::vec4& p = profile[static_cast<std::size_t>(r)];
      // The tiny offset keeps normalize away from a zero-length vector, which would give NaN.
      glm::vec3 n = glm::normalize(glm::vec3(p.z * c, p.w, p.z * sn) + glm::vec3(1e-9f));
      m->vertices.push_back({{p.x * c, p.y, p.x * sn}, n,
                             {static_cast<float>(s) / static_cast<float>(segments),
                              static_cast<float>(r) / static_cast<float>(rings - 1)}});
    }
  }
  u32 stride = static_cast<u32>(segments + 1);
  for (int r = 0; r + 1 < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      // With 24 segments the stride is 25, so ring 1, segment 2 gives a = 27 and b = 52, the
      // vertex at the same angle on the next ring.
      u32 a = static_cast<u32>(r) * stride + static_cast<u32>(s), b = a + stride;
      m->indices.insert(m->indices.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
  }
  return m;
}
}  // namespace

std::shared_ptr<Mesh> Mesh::Box(glm::vec3 size) {
  auto m = std::make_shared<Mesh>();
  glm::vec3 h = size * 0.5f;
  Quad(*m, {-h.x, -h.y, h.z}, {0, 0, -size.z}, {0, size.y, 0}, {-1, 0, 0});
  Quad(*m, {h.x, -h.y, -h.z}, {0, 0, size.z}, {0, size.y, 0}, {1, 0, 0});
  Quad(*m, {-h.x, -h.y, h.z}, {size.x, 0, 0}, {0, 0, -size.z}, {0, -1, 0});
  Quad(*m, {-h.x, h.y, -h.z}, {size.x, 0, 0}, {0, 0, size.z}, {0, 1, 0});
  Quad(*m, {-h.x, -h.y, -h.z}, {size.x, 0, 0}, {0, size.y, 0}, {0, 0, -1});
  Quad(*m, {h.x, -h.y, h.z}, {-size.x, 0, 0}, {0, size.y, 0}, {0, 0, 1});
  return m;
}

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int segments, int rings) {
  std::vector<glm::vec4> profile;
  for (int r = 0; r <= rings; ++r) {
    // The angle runs from the lower pole to the upper one; with 16 rings, r = 8 lies on the
    // equator.
    float t = glm::pi<float>() * static_cast<float>(r) / static_cast<float>(rings) - glm::half_pi<float>();
    profile.push_back({radius * std::cos(t), radius * std::sin(t), std::cos(t), std::sin(t)});
  }
  return Lathe(profile, segments);
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments) {
  float h = height * 0.5f;
  // Both rims appear twice, once with the cap's normal and once with the side's, which keeps the
  // edges hard.
  return Lathe({{0, -h, 0, -1}, {radius, -h, 0, -1}, {radius, -h, 1, 0}, {radius, h, 1, 0}, {radius, h, 0, 1}, {0, h, 0, 1}},
               segments);
}

std::shared_ptr<Mesh> Mesh::Cone(float radius, float height, int segments) {
  float h = height * 0.5f;
  // The side runs along (-radius, height), so (height, radius) is at right angles to it. Radius 3
  // and height 4 give (0.8, 0.6).
  glm::vec2 n = glm::normalize(glm::vec2(height, radius));
  return Lathe({{0, -h, 0, -1}, {radius, -h, 0, -1}, {radius, -h, n.x, n.y}, {0.0f, h, n.x, n.y}}, segments);
}

std::shared_ptr<Mesh> Mesh::Capsule(float radius, float height, int segments) {
  std::vector<glm::vec4> profile;
  // This is half the straight part: radius 0.5 and height 2 give 0.5, so the tips reach y = -1 and
  // 1. A height below twice the radius gives 0, and the shape becomes a sphere.
  float h = std::max(0.0f, height * 0.5f - radius);
  const int cap = 8;
  for (int r = 0; r <= cap; ++r) {
    float t = -glm::half_pi<float>() + glm::half_pi<float>() * static_cast<float>(r) / cap;
    profile.push_back({radius * std::cos(t), -h + radius * std::sin(t), std::cos(t), std::sin(t)});
  }
  for (int r = 0; r <= cap; ++r) {
    float t = glm::half_pi<float>() * static_cast<float>(r) / cap;
    profile.push_back({radius * std::cos(t), h + radius * std::sin(t), std::cos(t), std::sin(t)});
  }
  return Lathe(profile, segments);
}

std::shared_ptr<Mesh> Mesh::Torus(float radius, float tube, int segments, int sides) {
  std::vector<glm::vec4> profile;
  for (int s = 0; s <= sides; ++s) {
    // The half-turn offset starts the tube's outline on its inner side, so it passes the bottom
    // first and rises along the outside.
    float t = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(sides) + glm::pi<float>();
    profile.push_back({radius + tube * std::cos(t), tube * std::sin(t), std::cos(t), std::sin(t)});
  }
  return Lathe(profile, segments);
}

std::shared_ptr<Mesh> Mesh::Plane(glm::vec2 size) {
  auto m = std::make_shared<Mesh>();
  Quad(*m, {-size.x * 0.5f, 0, -size.y * 0.5f}, {0, 0, size.y}, {size.x, 0, 0}, {0, 1, 0});
  return m;
}

}  // namespace plat
