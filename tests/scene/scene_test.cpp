/*
 * Checks the scene layer from object lifecycle up to loading scene data, using small in-memory
 * scenes. Most lifecycle checks rest on a probe component that appends its id and hook name to one
 * global list, which the tests compare with an expected sequence. Object changes such as
 * activation write to that list at once, while Start and Update need a call to RunFrame, so the
 * tests clear the list between phases to see which call caused what. The remaining tests cover
 * lookup, transforms, camera rays, the text of load errors, and which exceptions get out of a
 * frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/fatal.h"
#include "platform/engine/log.h"
#include "platform/scene/camera.h"
#include "platform/scene/collider.h"
#include "platform/scene/physics.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_loader.h"

using namespace plat;

namespace {

// Shared by the tests in this process, so entries from an earlier test stay until someone clears
// it; a test outside the SceneTest fixture must do that itself.
std::vector<std::string> g_calls;

// The id tells several probes on one object apart in the log, and the order is handed to the scene
// through UpdateOrder.
struct Probe : Component {
  std::string id;
  int order = 0;
  explicit Probe(std::string i, int o = 0) : id(std::move(i)), order(o) {}
  int UpdateOrder() const override { return order; }
  void Awake() override { g_calls.push_back(id + ".Awake"); }
  void OnEnable() override { g_calls.push_back(id + ".OnEnable"); }
  void Start() override { g_calls.push_back(id + ".Start"); }
  void Update() override { g_calls.push_back(id + ".Update"); }
  void OnDisable() override { g_calls.push_back(id + ".OnDisable"); }
  void OnDestroy() override { g_calls.push_back(id + ".OnDestroy"); }
};

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override { g_calls.clear(); }
  Engine engine;
  Scene scene;
};

TEST_F(SceneTest, LifecycleRunsInDocumentedOrder) {
  auto& a = scene.CreateObject("A");
  a.AddComponent<Probe>("late", 10);
  a.AddComponent<Probe>("early", -5);
  // Awake and OnEnable run inside AddComponent, so they follow the order of adding: the probe with
  // order 10 comes first although the other has -5.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"late.Awake", "late.OnEnable", "early.Awake", "early.OnEnable"}));
  g_calls.clear();
  scene.RunFrame();
  // Start waits for the first frame. Here the update order decides, -5 before 10, and both Starts
  // come before either Update.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"early.Start", "late.Start", "early.Update", "late.Update"}));
  g_calls.clear();
  a.SetActive(false);
  // This frame must add nothing to the log, since the object is inactive.
  scene.RunFrame();
  a.SetActive(true);
  scene.Destroy(a);
  scene.EndFrame();
  // Switching back on gives OnEnable without a second Awake or Start. SetActive and Destroy go
  // through the components in the order of adding, and Destroy finishes one component, OnDisable
  // then OnDestroy, before the next.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"late.OnDisable", "early.OnDisable", "late.OnEnable", "early.OnEnable",
                                               "late.OnDisable", "late.OnDestroy", "early.OnDisable",
                                               "early.OnDestroy"}));
  EXPECT_EQ(scene.Find("A"), nullptr);
}

TEST_F(SceneTest, InactiveParentDefersAwakeUntilActivation) {
  auto& p = scene.CreateObject("P");
  // The parent must be inactive before the child gets its component, otherwise Awake would run at
  // once.
  p.SetActive(false);
  auto& c = scene.CreateObject("C", &p);
  c.AddComponent<Probe>("c");
  scene.RunFrame();
  EXPECT_TRUE(g_calls.empty());
  EXPECT_TRUE(c.ActiveSelf());
  EXPECT_FALSE(c.ActiveInHierarchy());
  p.SetActive(true);
  // Activating the parent wakes the child directly, with no frame in between.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
}

TEST_F(SceneTest, FindsByPathAndName) {
  auto& solver = scene.CreateObject("UluSolver");
  auto& rope = scene.CreateObject("Rope1", &solver);
  rope.SetActive(false);
  EXPECT_EQ(scene.Find("UluSolver/Rope1"), &rope);
  // A bare name finds a nested object too, and being inactive hides it from neither form of
  // lookup.
  EXPECT_EQ(scene.Find("Rope1"), &rope);
  EXPECT_EQ(scene.Find("UluSolver/Rope2"), nullptr);
  EXPECT_EQ(rope.Path(), "UluSolver/Rope1");
}

TEST_F(SceneTest, WorldTransformsFollowParents) {
  auto& p = scene.CreateObject("P");
  p.transform().SetLocalPosition({1, 2, 3});
  p.transform().SetLocalScale({2, 2, 2});
  auto& c = scene.CreateObject("C", &p);
  c.transform().SetLocalPosition({1, 0, 0});
  // Parent position plus scaled local offset: 1 + 2 * 1 = 3.
  EXPECT_NEAR(c.transform().Position().x, 3.0f, 1e-5f);
  c.transform().SetPosition({0, 0, 0});
  // Setting a world position solves for the local one: (0 - 1) / 2 = -0.5 in x and (0 - 3) / 2 =
  // -1.5 in z.
  EXPECT_NEAR(c.transform().LocalPosition().x, -0.5f, 1e-5f);
  EXPECT_NEAR(c.transform().LocalPosition().z, -1.5f, 1e-5f);
}

TEST(TransformEuler, RoundTripsInZxyOrder) {
  for (glm::vec3 e : {glm::vec3(20, 0, 0), glm::vec3(-90, 0, 0), glm::vec3(10, 30, 45), glm::vec3(0, 180, 0)}) {
    glm::vec3 back = Transform::QuatToEuler(Transform::EulerToQuat(e));
    glm::quat q1 = Transform::EulerToQuat(e), q2 = Transform::EulerToQuat(back);
    // Compares rotations, not angles, because different Euler triples can give the same rotation.
    // The absolute value is needed since q and -q are also the same rotation.
    EXPECT_GT(std::abs(glm::dot(q1, q2)), 0.9999f) << e.x << "," << e.y << "," << e.z;
  }
  // Pitching down by 20 degrees tilts the forward axis towards -y.
  glm::vec3 f = Transform::EulerToQuat({20, 0, 0}) * glm::vec3(0, 0, 1);
  EXPECT_LT(f.y, 0.0f);
  // Angles are read back as positive values, so -90 returns as 270.
  EXPECT_NEAR(Transform::QuatToEuler(Transform::EulerToQuat({-90, 0, 0})).x, 270.0f, 1e-3f);
}

TEST_F(SceneTest, CameraRoundTripsAndRayHitsColliders) {
  auto& camObj = scene.CreateObject("Main Camera");
  camObj.SetTag("MainCamera");
  camObj.transform().SetPosition({0, 3, -10});
  camObj.transform().SetEulerAngles({15, 0, 0});
  auto* cam = camObj.AddComponent<Camera>();
  cam->fieldOfView = 40;
  ASSERT_EQ(Camera::Main(), cam);
  for (glm::vec3 w : {glm::vec3(0, 0, 0), glm::vec3(1.5f, -0.5f, 2.0f), glm::vec3(-2, 1, -1)}) {
    glm::vec3 s = cam->WorldToScreenPoint(w);
    // The round trip works because the screen point keeps its depth in z; x and y alone would only
    // fix a ray.
    glm::vec3 back = cam->ScreenToWorldPoint(s);
    EXPECT_NEAR(glm::distance(w, back), 0.0f, 1e-3f);
  }
  // +x in the world is to the right on screen, +y is up.
  EXPECT_GT(cam->WorldToScreenPoint({1, 0, 0}).x, cam->WorldToScreenPoint({0, 0, 0}).x);
  EXPECT_GT(cam->WorldToScreenPoint({0, 1, 0}).y, cam->WorldToScreenPoint({0, 0, 0}).y);

  auto& point = scene.CreateObject("Point");
  point.SetTag("Handle");
  point.transform().SetPosition({1, 0, 0});
  point.AddComponent<SphereCollider>()->radius = 0.3f;
  auto& box = scene.CreateObject("Wall");
  box.transform().SetPosition({-1, 0, 0});
  box.AddComponent<BoxCollider>();
  auto hit = Raycast(scene, cam->ScreenPointToRay(glm::vec2(cam->WorldToScreenPoint({1, 0, 0}))));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &point);
  EXPECT_TRUE(hit->object->CompareTag("Handle"));
  hit = Raycast(scene, cam->ScreenPointToRay(glm::vec2(cam->WorldToScreenPoint({-1, 0, 0}))));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &box);
  point.SetActive(false);
  // With the point inactive its collider no longer counts, and the box at x = -1 is not on this
  // ray, so nothing is hit.
  EXPECT_FALSE(Raycast(scene, cam->ScreenPointToRay(glm::vec2(cam->WorldToScreenPoint({1, 0, 0})))));
}

TEST_F(SceneTest, LoadsSceneDataWithReferencesAndRejectsBadData) {
  RegisterComponentType("Probe", [](GameObject& go, LoadContext& ctx) -> Component* {
    // The probe takes the name of the object its "target" field refers to as its id, so the call
    // log shows what the reference resolved to.
    auto* p = go.AddComponent<Probe>(ctx.ObjectField("target").Name());
    return p;
  });
  LoadSceneText(scene, R"({"objects":[
      {"name":"Root","position":[1,2,3],"components":[{"type":"Probe","target":"Root/Kid"}],
       "children":[{"name":"Kid","tag":"Handle","active":false,
                    "components":[{"type":"SphereCollider","radius":0.4}]}]}]})",
                "board.json");
  // The probe sits on Root but logs as Kid, which proves that a reference to a child listed later
  // in the text resolves. Kid being inactive does not matter, as Root is active.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Kid.Awake", "Kid.OnEnable"}));
  GameObject* kid = scene.Find("Root/Kid");
  ASSERT_TRUE(kid);
  EXPECT_FALSE(kid->ActiveSelf());
  EXPECT_FLOAT_EQ(kid->GetComponent<SphereCollider>()->radius, 0.4f);

  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"{", "bad.json: not valid JSON"},
      {R"({"objects":[{"name":"A","components":[{"type":"Nope"}]}]})", "unknown component type \"Nope\""},
      {R"({"objects":[{"name":"A","components":[{"type":"Probe","target":"Missing"}]}]})",
       "component Probe, field \"target\": no object at path \"Missing\""},
      {R"({"objects":[{"name":"A","position":[1,2]}]})", "field \"position\": must be [x, y, z]"},
      {R"({"objects":[{"components":[]}]})", "an object has no \"name\" text"},
  };
  for (auto& c : cases) {
    // A fresh scene per case keeps objects left by one rejected text out of the next.
    Scene s;
    try {
      LoadSceneText(s, c.text, "bad.json");
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const DataError& e) {
      // Only a fragment has to match, so the rest of the message may change freely.
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
}

}  // namespace

namespace {
struct Thrower : Component {
  void Update() override { throw std::runtime_error("boom"); }
};

TEST(SceneGuard, AThrowingHookStopsItselfNotTheFrame) {
  Engine engine;
  Scene scene;
  g_calls.clear();
  auto& a = scene.CreateObject("Bad");
  a.AddComponent<Thrower>();
  scene.CreateObject("Good").AddComponent<Probe>("good", 5);
  ScopedLogCapture log;
  scene.RunFrame();
  EXPECT_TRUE(log.Contains("exception in Update")) << log.Text();
  EXPECT_TRUE(log.Contains("\"Bad\": boom")) << log.Text();
  // Looks for the entry anywhere in the log, so this does not pin down whether the good object ran
  // before or after the throwing one.
  EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "good.Update"), g_calls.end());

  struct BadData : Component {
    void Update() override { throw DataError("x.json: field \"y\": wrong"); }
  };
  scene.CreateObject("Data").AddComponent<BadData>();
  // A DataError leaves RunFrame, unlike the runtime_error above, which was logged while the frame
  // went on.
  EXPECT_THROW(scene.RunFrame(), DataError);
}
}  // namespace
