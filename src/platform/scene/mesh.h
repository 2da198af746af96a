// Triangle meshes: the primitive shapes the board is built from, and dynamic meshes (the rope
// tubes) that are rewritten in place each frame. The renderer re-uploads a mesh when its
// revision changes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace plat {

struct Vertex {  // 32 bytes
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec2 uv;
};

struct Mesh {
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;  // triangles, counter-clockwise seen from outside
  std::uint64_t revision = 0;          // bump after changing the data

  void Touch() { ++revision; }

  // Primitives centred on the origin.
  static std::shared_ptr<Mesh> Box(glm::vec3 size);
  static std::shared_ptr<Mesh> Sphere(float radius, int segments = 24, int rings = 16);
  static std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments = 24);  // along y
  static std::shared_ptr<Mesh> Cone(float radius, float height, int segments = 24);      // along y, tip up
  static std::shared_ptr<Mesh> Torus(float radius, float tube, int segments = 32, int sides = 12);  // in x-z
  static std::shared_ptr<Mesh> Plane(glm::vec2 size);                                    // in x-z, facing +y
  static std::shared_ptr<Mesh> Capsule(float radius, float height, int segments = 24);   // along y
};

}  // namespace plat
