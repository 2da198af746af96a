#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/scene/rigidbody.h"
#include "platform/scene/scene.h"
#include "platform/tween/tween.h"

using namespace plat;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class TweenTest : public ::testing::Test {
 protected:
  // Runs n frames the way the runtime does: the engine's clock, then the tweens.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine.BeginFrame(kFrame);
      tweens.Update(engine.DeltaTime(), engine.UnscaledDeltaTime());
    }
  }
  Engine engine;
  Scene scene;
  TweenManager tweens;
};

TEST(Ease, EndpointsAndMidpoints) {
  const Ease all[] = {Ease::Linear, Ease::OutQuad, Ease::InQuad, Ease::InOutQuad,
                      Ease::OutCubic, Ease::OutBack, Ease::OutBounce, Ease::InOutSine};
  for (Ease e : all) {
    EXPECT_EQ(Evaluate(e, 0.0f), 0.0f) << static_cast<int>(e);
    EXPECT_EQ(Evaluate(e, 1.0f), 1.0f) << static_cast<int>(e);
    EXPECT_EQ(Evaluate(e, -0.5f), 0.0f) << static_cast<int>(e);
    EXPECT_EQ(Evaluate(e, 1.5f), 1.0f) << static_cast<int>(e);
  }
  struct Case { Ease e; float t, want; } cases[] = {
      {Ease::Linear, 0.25f, 0.25f},   {Ease::OutQuad, 0.5f, 0.75f},   {Ease::InQuad, 0.5f, 0.25f},
      {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::OutCubic, 0.5f, 0.875f}, {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::InOutSine, 0.5f, 0.5f},
  };
  for (auto c : cases) EXPECT_NEAR(Evaluate(c.e, c.t), c.want, 1e-5f) << static_cast<int>(c.e);
  EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1.0f);  // overshoots before settling
}

TEST_F(TweenTest, TimerCompletesOnTheFrameItsDurationIsReached) {
  float value = -1;
  int done = 0;
  auto t = tweens.Value(0, 10, 0.5f, [&](float v) { value = v; });
  t->SetEase(Ease::Linear)->OnComplete([&] { ++done; });
  Frames(15);
  EXPECT_NEAR(value, 5.0f, 1e-3f);
  Frames(14);
  EXPECT_EQ(done, 0);
  Frames(1);  // frame 30 = 0.5 s, despite float rounding of the summed frame times
  EXPECT_EQ(done, 1);
  EXPECT_EQ(value, 10.0f);
  EXPECT_FALSE(t->IsPlaying());
  Frames(5);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
  float value = 0;
  tweens.Value(0, 1, 1.0f, [&](float v) { value = v; });
  Frames(30);
  EXPECT_NEAR(value, 0.75f, 1e-3f);
}

TEST_F(TweenTest, RestartLoopsStartAgainFromTheCapturedStart) {
  auto& pointer = scene.CreateObject("pointer");
  int done = 0;
  tweens.Scale(pointer, glm::vec3(0.8f), 1.0f)->SetEase(Ease::Linear)->SetLoops(3)->OnComplete([&] { ++done; });
  Frames(75);  // 1.25 s: a quarter into the second loop, which starts again from 1
  EXPECT_NEAR(pointer.transform().LocalScale().x, 0.95f, 1e-3f);
  Frames(104);
  EXPECT_EQ(done, 0);
  Frames(1);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(pointer.transform().LocalScale(), glm::vec3(0.8f));
}

TEST_F(TweenTest, InfiniteLoopsNeverComplete) {
  std::vector<float> seen;
  int done = 0;
  auto t = tweens.Value(0, 1, 0.5f, [&](float v) { seen.push_back(v); });
  t->SetEase(Ease::Linear)->SetLoops(-1)->OnComplete([&] { ++done; });
  Frames(60 * 20);
  EXPECT_TRUE(t->IsPlaying());
  EXPECT_EQ(done, 0);
  seen.clear();
  Frames(15);  // from a loop boundary, halfway through the next loop
  EXPECT_NEAR(seen.back(), 0.5f, 1e-2f);
  t->Kill();
  EXPECT_FALSE(t->IsPlaying());
  EXPECT_EQ(done, 0);
}

TEST_F(TweenTest, YoyoRunsBackOnOddLoops) {
  float value = 0;
  tweens.Value(0, 1, 1.0f, [&](float v) { value = v; })->SetEase(Ease::Linear)->SetLoops(2, LoopType::Yoyo);
  Frames(90);
  EXPECT_NEAR(value, 0.5f, 1e-3f);
  Frames(30);
  EXPECT_EQ(value, 0.0f);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, DelayedMoveCapturesItsStartWhenItStarts) {
  auto& end = scene.CreateObject("end");
  tweens.Position(end, glm::vec3(0, 1, 0), 0.5f)->SetEase(Ease::Linear)->SetDelay(0.5f);
  end.transform().SetPosition(glm::vec3(2, 0, 0));  // moved after creation, before the start
  Frames(29);
  EXPECT_EQ(end.transform().Position(), glm::vec3(2, 0, 0));
  Frames(16);
  EXPECT_NEAR(end.transform().Position().x, 1.0f, 1e-3f);
  EXPECT_NEAR(end.transform().Position().y, 0.5f, 1e-3f);
}

TEST_F(TweenTest, CompletionMayKillOrCompleteOtherTweensAndItself) {
  std::vector<std::string> log;
  float cValue = 0;
  TweenPtr b, c;
  auto a = tweens.Value(0, 1, 0.1f, [](float) {});
  b = tweens.Value(0, 1, 0.1f, [](float) {});  // due in the same frame as a, after it
  c = tweens.Value(0, 5, 3.0f, [&](float v) { cValue = v; });
  b->OnComplete([&] { log.push_back("b done"); });
  c->OnComplete([&] { log.push_back("c done at " + std::to_string(cValue)); });
  a->OnComplete([&] {
    log.push_back("a done");
    a->Complete();  // itself: no second completion
    b->Kill();      // b never completes although it is due this frame
    c->Complete();  // c jumps to its end and completes exactly once
  });
  Frames(6);
  EXPECT_EQ(log, (std::vector<std::string>{"a done", "c done at 5.000000"}));
  EXPECT_FALSE(b->IsPlaying());
  Frames(200);
  EXPECT_EQ(log.size(), 2u);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, UpdateActionMayCompleteItsOwnTween) {
  float value = 0;
  int updates = 0, done = 0;
  TweenPtr t = tweens.Value(0, 4, 1.0f, [&](float v) { value = v; });
  t->OnUpdate([&] {
    ++updates;
    t->Complete();
  })->OnComplete([&] { ++done; });
  Frames(3);
  EXPECT_EQ(value, 4.0f);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(updates, 2);  // the frame's own update, then the one for the jump to the end
}

TEST_F(TweenTest, TweenStartedInACompletionAdvancesFromTheNextFrame) {
  TweenPtr next;
  tweens.Value(0, 1, 0.1f, [](float) {})->OnComplete([&] { next = tweens.Value(0, 1, 1.0f, [](float) {}); });
  Frames(6);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->Elapsed(), 0.0f);
  Frames(1);
  EXPECT_NEAR(next->Elapsed(), kFrame, 1e-6f);
}

TEST_F(TweenTest, UnscaledTweensIgnoreATimeScaleOfZero) {
  engine.SetTimeScale(0);
  float scaled = 0, unscaled = 0;
  tweens.Value(0, 1, 0.5f, [&](float v) { scaled = v; })->SetEase(Ease::Linear);
  auto u = tweens.Value(0, 1, 0.5f, [&](float v) { unscaled = v; });
  u->SetEase(Ease::Linear)->SetUpdate(true);
  Frames(30);
  EXPECT_EQ(scaled, 0.0f);
  EXPECT_EQ(unscaled, 1.0f);
  EXPECT_FALSE(u->IsPlaying());
  EXPECT_EQ(tweens.ActiveCount(), 1u);
}

TEST_F(TweenTest, PathSpendsTimeInProportionToDistance) {
  auto& end = scene.CreateObject("end");
  auto* body = end.AddComponent<Rigidbody>();
  bool done = false;
  tweens.BodyPath(*body, {glm::vec3(1, 0, 0), glm::vec3(1, 3, 0)}, 2.0f)->SetEase(Ease::Linear)->OnComplete([&] { done = true; });
  Frames(30);  // a quarter of the time = a quarter of the 4 units: the first corner
  EXPECT_NEAR(glm::length(end.transform().Position() - glm::vec3(1, 0, 0)), 0.0f, 1e-3f);
  Frames(30);
  EXPECT_NEAR(glm::length(end.transform().Position() - glm::vec3(1, 1, 0)), 0.0f, 1e-3f);
  Frames(60);
  EXPECT_TRUE(done);
  EXPECT_EQ(end.transform().Position(), glm::vec3(1, 3, 0));
}

TEST_F(TweenTest, PathWithTheDefaultEaseEasesTheDistance) {
  auto& end = scene.CreateObject("end");
  tweens.Path(end, {glm::vec3(0, 0, 2), glm::vec3(0, 0, 4)}, 1.0f);
  Frames(30);
  EXPECT_NEAR(end.transform().Position().z, 3.0f, 1e-2f);  // out-quad: 3/4 of the distance
}

TEST_F(TweenTest, KillTargetAndCompleteBeforeStart) {
  auto& end = scene.CreateObject("end");
  end.transform().SetPosition(glm::vec3(5, 0, 0));
  int done = 0;
  auto t = tweens.Position(end, glm::vec3(0, 2, 0), 1.0f);
  t->OnComplete([&] { ++done; });
  t->Complete();  // never advanced: still lands exactly on the target
  EXPECT_EQ(end.transform().Position(), glm::vec3(0, 2, 0));
  EXPECT_EQ(done, 1);

  int key = 0;
  bool killedDone = false;
  tweens.Value(0, 1, 1, [](float) {})->SetTarget(&key)->OnComplete([&] { killedDone = true; });
  tweens.Value(0, 1, 1, [](float) {})->SetTarget(&key);
  auto other = tweens.Value(0, 1, 1, [](float) {});
  tweens.KillTarget(&key);
  EXPECT_FALSE(killedDone);
  EXPECT_EQ(tweens.ActiveCount(), 1u);
  EXPECT_TRUE(other->IsPlaying());
}

TEST_F(TweenTest, DestroyingTheObjectKillsItsTweens) {
  auto& parent = scene.CreateObject("parent");
  auto& child = scene.CreateObject("child", &parent);
  bool done = false;
  auto t = tweens.Position(child, glm::vec3(0, 1, 0), 1.0f);
  t->OnComplete([&] { done = true; });
  Frames(10);
  scene.Destroy(parent);
  EXPECT_FALSE(t->IsPlaying());
  scene.EndFrame();  // the object's memory is gone now; the tween must not touch it
  Frames(100);
  EXPECT_FALSE(done);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

// Object tweens hook the destruction event of their object's scene: once per scene however many
// tweens there are, and every hook ends with the manager, on the current scene and on any other.
TEST(TweenManagerTest, HooksEachSceneOnceAndLeavesNoneBehind) {
  Engine engine;
  Scene first, second;
  const std::size_t firstBefore = first.OnObjectDestroyed.Count(), secondBefore = second.OnObjectDestroyed.Count();
  {
    TweenManager tweens;
    auto& a = first.CreateObject("a");
    auto& b = second.CreateObject("b");
    tweens.Position(a, glm::vec3(1), 1.0f);
    tweens.Scale(a, glm::vec3(2), 1.0f);
    tweens.Position(b, glm::vec3(1), 1.0f);
    EXPECT_EQ(first.OnObjectDestroyed.Count(), firstBefore + 1);
    EXPECT_EQ(second.OnObjectDestroyed.Count(), secondBefore + 1);
  }
  EXPECT_EQ(first.OnObjectDestroyed.Count(), firstBefore);
  EXPECT_EQ(second.OnObjectDestroyed.Count(), secondBefore);
}

}  // namespace
