/*
 * Exercises the effect pool inside a small running scene, and the particle burst on its own. The
 * pool tests lend effects out, hand them back with a delay and run frames of fixed length, so
 * every timer can be counted in frames. The burst tests skip the frame loop and call Step
 * directly, which makes particle ages exact enough to compare with hand-computed values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/fatal.h"
#include "platform/engine/log.h"
#include "platform/pool/effect_pool.h"
#include "platform/pool/particle_burst.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_loader.h"
#include "platform/tween/tween.h"

using namespace plat;

namespace {

// Sixty frames make one second, so a delay of 2 s ends with the 120th frame.
constexpr float kFrame = 1.0f / 60.0f;

class PoolTest : public ::testing::Test {
 protected:
  // The component types must be registered before the scene text is loaded, since the text refers
  // to EffectPool by its type name.
  PoolTest() {
    RegisterPoolComponents();
    LoadSceneText(scene, R"({ "objects": [ { "name": "Effects", "components": [ { "type": "EffectPool" } ] } ] })",
                  "pool test");
    pool = EffectPool::Find("Effects");
  }
  // One full frame per turn: the engine sets the frame time, the scene runs, the tweens advance by
  // that time, and the scene closes the frame.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine.BeginFrame(kFrame);
      scene.RunFrame();
      tweens.Update(engine.DeltaTime(), engine.UnscaledDeltaTime());
      scene.EndFrame();
    }
  }
  Engine engine;
  Scene scene;
  TweenManager tweens;
  EffectPool* pool = nullptr;
};

// Adds up all bursts found under the effect, as an effect may be built from several.
std::size_t LiveParticles(const GameObject& effect) {
  std::vector<ParticleBurst*> bursts;
  effect.GetComponentsInChildren(bursts);
  std::size_t n = 0;
  for (auto* b : bursts) n += b->Particles().size();
  return n;
}

TEST_F(PoolTest, DespawnedEffectIsReusedAndRestarted) {
  ASSERT_NE(pool, nullptr);
  auto& a = pool->Spawn("effect_hexue", glm::vec3(1, 0, 2), glm::vec3(-90, 0, 0));
  EXPECT_EQ(a.transform().Position(), glm::vec3(1, 0, 2));
  // The angle is read back as 270, the same rotation as the -90 passed in.
  EXPECT_NEAR(a.transform().EulerAngles().x, 270.0f, 1e-3f);
  pool->Despawn(a, 2.0f);
  Frames(1);
  std::size_t firstFrame = LiveParticles(a);
  EXPECT_GT(firstFrame, 0u);
  // Together with the frame before, this makes 119, one short of the 2 s delay, so the effect must
  // still be active.
  Frames(118);
  EXPECT_TRUE(a.ActiveSelf());
  Frames(1);  // 2 s after the despawn call
  EXPECT_FALSE(a.ActiveSelf());
  EXPECT_EQ(pool->FreeCount("effect_hexue"), 1u);

  auto& b = pool->Spawn("effect_hexue", glm::vec3(0, 0, 0));
  // The same address means that the returned object was lent again and no second one was built.
  EXPECT_EQ(&b, &a);
  EXPECT_TRUE(b.ActiveSelf());
  EXPECT_EQ(b.transform().Position(), glm::vec3(0));
  EXPECT_EQ(pool->CreatedCount("effect_hexue"), 1u);
  Frames(1);
  EXPECT_EQ(LiveParticles(b), firstFrame);  // played again from its start

  auto& c = pool->Spawn("effect_hexue", glm::vec3(0));  // b is still out
  EXPECT_NE(&c, &b);
  EXPECT_EQ(pool->CreatedCount("effect_hexue"), 2u);
}

// The first timer would end at frame 30 and the second at frame 60. Still active after 31 frames
// shows the first is gone; inactive after 61 shows the second fired.
TEST_F(PoolTest, LaterDespawnReplacesTheEarlierTimer) {
  auto& a = pool->Spawn("effect_yan", glm::vec3(0));
  pool->Despawn(a, 0.5f);
  pool->Despawn(a, 1.0f);
  Frames(31);
  EXPECT_TRUE(a.ActiveSelf());
  Frames(30);
  EXPECT_FALSE(a.ActiveSelf());
  EXPECT_EQ(pool->FreeCount("effect_yan"), 1u);
}

TEST_F(PoolTest, DestroyedOrForeignObjectsNeverEnterThePool) {
  auto& lent = pool->Spawn("effect_yan", glm::vec3(0));
  pool->Despawn(lent, 1.0f);
  scene.Destroy(lent);  // e.g. by whoever displayed it
  // 90 frames are 1.5 s, well past the 1 s timer of the destroyed object, which must not be put on
  // the free list when its time comes.
  Frames(90);
  EXPECT_EQ(pool->FreeCount("effect_yan"), 0u);
  auto& fresh = pool->Spawn("effect_yan", glm::vec3(0));
  EXPECT_EQ(pool->CreatedCount("effect_yan"), 2u);
  EXPECT_TRUE(fresh.ActiveSelf());

  ScopedLogCapture log;
  auto& stranger = scene.CreateObject("stranger");
  // Even with no delay, an object the pool did not lend stays active, and the log names it.
  pool->Despawn(stranger, 0);
  EXPECT_TRUE(stranger.ActiveSelf());
  EXPECT_TRUE(log.Contains("stranger"));
}

TEST_F(PoolTest, EveryEffectOfTheGameLoadsAndEmits) {
  for (const char* name : {"effect_hexue", "effect_shoujianshe", "effect_shengli", "effect_baoxiangxx", "effect_yan"}) {
    auto& e = pool->Spawn(name, glm::vec3(0));
    Frames(1);
    EXPECT_GT(LiveParticles(e), 0u) << name;
  }
}

TEST_F(PoolTest, UnknownEffectAndBadFieldsStopWithTheirName) {
  EXPECT_THROW(pool->Spawn("effect_nothing", glm::vec3(0)), DataError);
  try {
    // The prefab text is valid JSON with an unacceptable spread; the error has to name both the
    // field and the source label passed in.
    InstantiatePrefabText(scene, R"({ "name": "x", "components": [ { "type": "ParticleBurst", "spread": 200 } ] })", "bad.json");
    FAIL() << "no error";
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find("spread"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("bad.json"), std::string::npos) << e.what();
  }
}

// --- ParticleBurst

struct BurstTest : ::testing::Test {
  // Tests that change more fields afterwards call Restart, so the burst begins again under the new
  // values.
  ParticleBurst& Make(const char* name = "burst") {
    auto* b = scene.CreateObject(name).AddComponent<ParticleBurst>();
    b->count = 30;
    b->speed = 2;
    b->gravity = 3;
    b->drag = 1;
    b->palette = {glm::vec4(1, 0, 0, 1), glm::vec4(0, 0, 1, 1)};
    return *b;
  }
  Engine engine;
  Scene scene;
};

void Steps(ParticleBurst& b, int n) {
  for (int i = 0; i < n; ++i) b.Step(kFrame);
}

// Flattens the particles into plain numbers for an exact comparison. Green is left out; it is 0 in
// both palette colours.
std::vector<float> Snapshot(const ParticleBurst& b) {
  std::vector<float> out;
  for (auto& p : b.Particles())
    for (float v : {p.position.x, p.position.y, p.position.z, p.size, p.color.r, p.color.b, p.color.a}) out.push_back(v);
  return out;
}

TEST_F(BurstTest, SameSeedSameParticlesAndRestartReplays) {
  auto& a = Make("a");
  auto& b = Make("b");
  Steps(a, 20);
  Steps(b, 20);
  auto first = Snapshot(a);
  ASSERT_EQ(a.Particles().size(), 30u);
  EXPECT_EQ(first, Snapshot(b));
  // A new seed takes effect with the restart that follows it.
  b.seed = 2;
  b.Restart();
  Steps(b, 20);
  EXPECT_NE(first, Snapshot(b));

  a.gameObject().SetActive(false);
  a.gameObject().SetActive(true);  // activation restarts
  EXPECT_TRUE(a.Particles().empty());
  Steps(a, 20);
  EXPECT_EQ(first, Snapshot(a));
}

TEST_F(BurstTest, ColourAndSizeFollowAgeAndTheBurstEnds) {
  auto& b = Make();
  b.lifetime = 1;
  // Without jitter all particles share one age, so one expected value fits them all.
  b.lifetimeJitter = 0;
  b.startSize = 0.2f;
  b.endSize = 0.6f;
  b.startColor = glm::vec4(1, 1, 1, 1);
  b.endColor = glm::vec4(1, 1, 1, 0);
  b.Restart();
  // 30 steps are half of the 1 s life: size 0.2 + 0.4 * 0.5 = 0.4, alpha 0.5. The start and end
  // colours are white, so the remaining colour comes from the palette.
  Steps(b, 30);
  for (auto& p : b.Particles()) {
    EXPECT_NEAR(p.size, 0.4f, 1e-3f);
    EXPECT_NEAR(p.color.a, 0.5f, 1e-3f);
    EXPECT_TRUE(p.color == glm::vec4(1, 0, 0, p.color.a) || p.color == glm::vec4(0, 0, 1, p.color.a));
  }
  b.fadeStart = 0.75f;  // opaque for three quarters of the life, then fading out
  b.Restart();
  Steps(b, 30);
  EXPECT_EQ(b.Particles()[0].color.a, 1.0f);
  Steps(b, 22);
  // After 52 steps the age is about 0.867; the fade has covered 0.117 of its 0.25, leaving an
  // alpha near 0.53.
  EXPECT_NEAR(b.Particles()[0].color.a, 1 - (52 / 60.0f - 0.75f) / 0.25f, 1e-3f);
  EXPECT_TRUE(b.IsAlive());
  // Makes 61 steps, one more than the life of 60, so float rounding cannot keep a particle alive.
  Steps(b, 9);
  EXPECT_TRUE(b.Particles().empty());
  EXPECT_FALSE(b.IsAlive());
}

TEST_F(BurstTest, GravityPullsDownTheWorldWhateverTheRotation) {
  auto& b = Make();
  // With no speed and no drag, gravity alone moves the particles: about 10 * 0.5 * 0.5 / 2 = 1.25
  // down in half a second.
  b.speed = 0;
  b.speedJitter = 0;
  b.drag = 0;
  b.gravity = 10;
  b.transform().SetEulerAngles(glm::vec3(-90, 0, 0));
  b.Restart();
  Steps(b, 30);
  // Positions are local to the rotated object, so they are taken to world space before the fall is
  // checked.
  glm::vec3 world = glm::vec3(b.LocalToWorld() * glm::vec4(b.Particles()[0].position, 1));
  EXPECT_NEAR(world.x, 0.0f, 1e-4f);
  EXPECT_NEAR(world.z, 0.0f, 1e-4f);
  EXPECT_LT(world.y, -1.0f);
}

TEST_F(BurstTest, RateKeepsEmittingWhileActiveWithoutOutgrowingItsBuffer) {
  auto& b = Make();
  b.count = 0;
  b.rate = 30;
  b.lifetime = 0.5f;
  b.Restart();
  b.Step(kFrame);
  // Taken after the first step; ten seconds of emission must then fit in the same buffer without
  // it growing.
  std::size_t capacity = b.Particles().capacity();
  std::size_t most = 0;
  for (int i = 0; i < 600; ++i) {
    b.Step(kFrame);
    most = std::max(most, b.Particles().size());
  }
  EXPECT_TRUE(b.IsAlive());
  EXPECT_GE(most, 12u);  // about 30/s * 0.5 s alive at once
  EXPECT_EQ(b.Particles().capacity(), capacity);
}

}  // namespace
