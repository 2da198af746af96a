// The frame loop's clock: the physics steps a fixed 1/60 s whatever the frame rate, and the
// tweens that move the ropes' pins advance in lockstep with those steps, so a slow frame plays
// exactly what several fast frames play.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/runtime/runtime.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"

namespace fs = std::filesystem;

namespace {

// What every fixed step sees: the value a tween has set so far.
class StepRecorder : public plat::Component {
 public:
  std::vector<float>* seen = nullptr;
  const float* value = nullptr;
  void FixedUpdate(float dt) override {
    EXPECT_FLOAT_EQ(dt, plat::Runtime::kFixedStep);
    seen->push_back(*value);
  }
};

struct StepLog {
  std::vector<float> seen;     // tween value at each step
  int completedBeforeStep = -1;  // steps run when the tween completed
};

// One second of game time at `fps` frames per second, with a linear 0.5 s tween started at once.
StepLog Play(float fps, float seconds = 1.0f) {
  const fs::path data = fs::temp_directory_path() / ("snarlix-fixedstep-" + std::to_string(::getpid()));
  fs::remove_all(data);
  StepLog run;
  {
    plat::RuntimeDef def;
    def.dataDir = data.string();
    plat::Runtime rt(def);
    float value = 0.0f;
    auto* rec = rt.scene().CreateObject("recorder").AddComponent<StepRecorder>();
    rec->seen = &run.seen;
    rec->value = &value;
    rt.tweens()
        .Value(0.0f, 1.0f, 0.5f, [&value](float v) { value = v; })
        ->SetEase(plat::Ease::Linear)
        ->OnComplete([&run] { run.completedBeforeStep = static_cast<int>(run.seen.size()); });
    const int frames = static_cast<int>(std::lround(seconds * fps));
    for (int i = 0; i < frames; ++i) rt.Frame(1.0f / fps);
    rt.tweens().KillAll();
  }
  fs::remove_all(data);
  return run;
}

TEST(FixedStep, EveryFrameRatePlaysTheStepsOf60Hz) {
  const StepLog reference = Play(60.0f);
  ASSERT_EQ(reference.seen.size(), 60u);
  ASSERT_EQ(reference.completedBeforeStep, 30);
  for (float fps : {30.0f, 20.0f, 10.0f, 120.0f, 144.0f}) {
    SCOPED_TRACE("fps " + std::to_string(fps));
    const StepLog run = Play(fps);
    // Faster than 60 Hz the tweens run at frame time, at most one step ahead of the physics.
    ASSERT_GE(run.seen.size(), 59u);
    ASSERT_LE(run.seen.size(), 60u);
    for (std::size_t k = 0; k < run.seen.size(); ++k) {
      ASSERT_NEAR(run.seen[k], reference.seen[k], fps > 60.0f ? 1.0f / 30.0f + 1e-5f : 1e-5f) << "step " << k;
    }
    if (fps <= 60.0f) {
      EXPECT_EQ(run.completedBeforeStep, 30);
    }
  }
}

TEST(FixedStep, AStallRunsAtMostOneClampedFrameOfSteps) {
  const StepLog run = Play(1.0f, 2.0f);  // two frames of a second each
  EXPECT_EQ(run.seen.size(), 12u);    // 0.1 s each, six steps
}

}  // namespace
