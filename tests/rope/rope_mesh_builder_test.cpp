// The drawn tube: on the rope, buffers reused, rebuilt only when the rope moved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/rope/rope.h"
#include "platform/scene/camera.h"
#include "platform/scene/renderer.h"
#include "tests/rope/rope_board.h"

using namespace plat;
using namespace ropetest;

namespace {
// How far the mesh's vertices lie, at worst, from the tube of `radius` around the particle
// chain; every normal must be of unit length.
float WorstOffTube(const Mesh& mesh, const RopeActor& actor, float radius) {
  std::vector<glm::vec3> pts;
  actor.CopyPositions(pts);
  float worst = 0.0f;
  for (const Vertex& v : mesh.vertices) {
    float best = 1e9f;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
      glm::vec3 d = pts[i + 1] - pts[i];
      float t = std::clamp(glm::dot(v.position - pts[i], d) / glm::dot(d, d), 0.0f, 1.0f);
      best = std::min(best, glm::length(v.position - (pts[i] + d * t)));
    }
    worst = std::max(worst, std::abs(best - radius));
    EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-3f);
  }
  return worst;
}
}  // namespace

TEST(RopeMeshBuilderTest, BuildsAClosedTubeAndReusesItsBuffers) {
  RopeBoard b;
  auto& r = b.Add({HeadPos(0, 1), FloorParticle(0.0f)});
  auto* mb = r.obj->AddComponent<RopeMeshBuilder>();
  mb->thicknessScale = 1.5f;
  ASSERT_NE(mb->Renderer(), nullptr);
  EXPECT_EQ(r.obj->GetComponent<MeshRenderer>(), mb->Renderer());
  b.Step();
  mb->Rebuild();
  Mesh& mesh = *mb->Renderer()->mesh;
  ASSERT_FALSE(mesh.indices.empty());
  // Every vertex lies on the tube: at the drawn radius from the particle chain.
  const float radius = r.actor->blueprint()->radius * 1.5f;
  const float worst = WorstOffTube(mesh, *r.actor, radius);
  EXPECT_LT(worst, 0.25f * radius);
  const Vertex* data = mesh.vertices.data();
  std::uint64_t rev = mesh.revision;
  for (int i = 0; i < 5; ++i) {
    r.cursor->ChangeLength(r.cursor->RestLength() + 0.3f);  // growing is steady play too
    b.Step();
    mb->Rebuild();
  }
  EXPECT_EQ(mesh.vertices.data(), data) << "reallocated in a steady frame";
  EXPECT_GT(mesh.revision, rev);
  // A rope that has not moved keeps its mesh and revision (an idle window draws nothing); one
  // particle moved by more than the stillness bound gets a new one.
  rev = mesh.revision;
  mb->Rebuild();
  EXPECT_EQ(mesh.revision, rev);
  const int mid = r.actor->SolverIndex(r.actor->ActiveParticleCount() / 2);
  b.solver->World().SetPosition(mid, b.solver->World().Position(mid) + glm::vec3(0.0f, 0.0f, radius * 0.2f));
  mb->Rebuild();
  EXPECT_GT(mesh.revision, rev);
  for (std::uint32_t idx : mesh.indices) ASSERT_LT(idx, mesh.vertices.size());
  mb->SetEnabled(false);
  EXPECT_FALSE(mb->Renderer()->Enabled());
  mb->SetEnabled(true);
  EXPECT_TRUE(mb->Renderer()->Enabled());
  r.actor->ClearBlueprint();
  mb->Rebuild();
  EXPECT_TRUE(mesh.indices.empty());
}

// An idle window draws nothing: the tube is rebuilt only when the rope moved by half a pixel on
// the screen, or along the line of sight by half its radius (where touching tubes show depth).
TEST(RopeMeshBuilderTest, KeepsItsMeshWhileTheRopeMovesLessThanTheScreenShows) {
  Engine engine;  // 750 x 1334 pixels
  RopeBoard b;
  GameObject& camObj = b.scene.CreateObject("Main Camera");
  camObj.SetTag("MainCamera");
  camObj.transform().SetPosition(glm::vec3(0.0f, 1.0f, -12.0f));  // looks along +z
  auto* cam = camObj.AddComponent<Camera>();
  auto& r = b.Add({HeadPos(0, 1), FloorParticle(0.0f)});
  auto* mb = r.obj->AddComponent<RopeMeshBuilder>();
  b.Step();
  mb->Rebuild();
  const Mesh& mesh = *mb->Renderer()->mesh;
  const int mid = r.actor->SolverIndex(r.actor->ActiveParticleCount() / 2);
  const glm::vec3 base = b.solver->World().Position(mid);
  const float radius = r.actor->blueprint()->radius * mb->thicknessScale;
  const float distance = glm::dot(base - camObj.transform().Position(), camObj.transform().Forward());
  const float pixel = 2.0f * distance * std::tan(glm::radians(cam->fieldOfView) * 0.5f) / 1334.0f;
  const struct {
    glm::vec3 offset;
    bool rebuilt;
  } cases[] = {
      {{0.3f * pixel, 0.0f, 0.0f}, false},
      {{0.0f, 0.3f * pixel, 0.0f}, false},
      {{0.8f * pixel, 0.0f, 0.0f}, true},
      {{0.0f, -0.8f * pixel, 0.0f}, true},
      {{0.0f, 0.0f, 0.4f * radius}, false},  // a few pixels' worth of world, but along the view
      {{0.0f, 0.0f, -0.7f * radius}, true},
  };
  for (const auto& c : cases) {
    const std::uint64_t rev = mesh.revision;
    b.solver->World().SetPosition(mid, base + c.offset);
    mb->Rebuild();
    EXPECT_EQ(mesh.revision != rev, c.rebuilt) << "offset " << c.offset.x << " " << c.offset.y << " " << c.offset.z;
    b.solver->World().SetPosition(mid, base);
    mb->Rebuild();  // built at the base again either way
  }
}

// The low render path's tubes: a ring per particle and fewer sides, the same tube, and the same
// collision radius (the physics must not see the picture's detail).
TEST(RopeMeshBuilderTest, LowDetailBuildsAFewTrianglesOfTheSameTube) {
  RopeBoard b;
  auto& r = b.Add({HeadPos(0, 1), FloorParticle(0.0f)});
  auto* mb = r.obj->AddComponent<RopeMeshBuilder>();
  mb->thicknessScale = 1.5f;
  b.Step();
  mb->Rebuild();
  const Mesh& mesh = *mb->Renderer()->mesh;
  const std::size_t fullTriangles = mesh.indices.size() / 3;
  b.scene.SetLowDetail(true);
  mb->Rebuild();
  EXPECT_LT(mesh.indices.size() / 3, fullTriangles * 3 / 10);
  EXPECT_LT(WorstOffTube(mesh, *r.actor, r.actor->blueprint()->radius * 1.5f), 0.25f * r.actor->blueprint()->radius * 1.5f);
  for (std::uint32_t idx : mesh.indices) ASSERT_LT(idx, mesh.vertices.size());
  EXPECT_FLOAT_EQ(r.actor->radiusScale, 1.5f);
}
