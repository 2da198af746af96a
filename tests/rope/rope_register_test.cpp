// The rope components loaded from a scene file, their fields checked.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/fatal.h"
#include "platform/rope/rope.h"
#include "platform/scene/renderer.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_loader.h"

using namespace plat;

TEST(RopeComponentsTest, LoadFromSceneFileWithValidatedFields) {
  // Must come before the load, which looks the component types up by name.
  RegisterRopeComponents();
  Scene scene;
  // Bar serves as both collider and ceiling, each given by object name. Rope1 sits below the
  // solver's object, as on the real board.
  LoadSceneText(scene, R"({"objects": [
    {"name": "Bar", "position": [0, 2.1, -2.23], "components": [{"type": "BoxCollider", "size": [3, 0.1, 0.1]}]},
    {"name": "UluSolver", "components": [{"type": "RopeSolver", "substeps": 8, "colliders": ["Bar"], "ceiling": "Bar"}],
     "children": [{"name": "Rope1", "components": [
        {"type": "RopeActor", "phase": 3},
        {"type": "RopeCursor"},
        {"type": "ParticleAttachment", "attachment": "dynamic"},
        {"type": "RopeMeshBuilder", "thicknessScale": 1.3}]}]}]})",
                "board.json");
  auto* solver = scene.Find("UluSolver")->GetComponent<RopeSolver>();
  ASSERT_NE(solver, nullptr);
  EXPECT_EQ(solver->World().Settings().substeps, 8);
  ASSERT_EQ(solver->colliders.size(), 1u);
  EXPECT_EQ(solver->ceiling, scene.Find("Bar"));
  solver->Step(1.0f / 60.0f);  // the ceiling follows the object, read every step
  EXPECT_TRUE(solver->World().Settings().ceilingEnabled);
  // The height is the y of Bar's position, 2.1, with nothing added or taken off for its 0.1 tall
  // collider.
  EXPECT_FLOAT_EQ(solver->World().Settings().ceilingHeight, 2.1f);
  GameObject* rope = scene.Find("UluSolver/Rope1");
  EXPECT_EQ(rope->GetComponent<RopeActor>()->particlePhase, 3);
  EXPECT_EQ(rope->GetComponent<ParticleAttachment>()->attachmentType(), ParticleAttachment::AttachmentType::Dynamic);
  EXPECT_FLOAT_EQ(rope->GetComponent<RopeMeshBuilder>()->thicknessScale, 1.3f);
  // The text lists no MeshRenderer: RopeMeshBuilder brings its own.
  EXPECT_NE(rope->GetComponent<MeshRenderer>(), nullptr);
  // The solver may go before its ropes without leaving them dangling.
  scene.Destroy(solver->gameObject());
  // Nothing is asserted afterwards; the check is that tearing down the solver, and then the scene,
  // does not crash. The solver pointer must not be used from here on.
  scene.EndFrame();

  // A second scene keeps the refused load apart from the first. Zero substeps must be turned down
  // with an error naming the field, not quietly corrected.
  Scene bad;
  try {
    LoadSceneText(bad, R"({"objects": [{"name": "UluSolver", "components": [{"type": "RopeSolver", "substeps": 0}]}]})",
                  "bad.json");
    ADD_FAILURE() << "accepted substeps 0";
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find("\"substeps\""), std::string::npos) << e.what();
  }
}
