// The runtime: owns one of each platform seam and runs the frame in its fixed order.
//
//   1. the shell or the headless driver has fed this frame's input into Input
//   2. host answers queued by the bridge are delivered
//   3. component hooks: Start for new components, then Update (ordered by UpdateOrder)
//   4. fixed 60 Hz steps (accumulator; the frame time is clamped so a stall never explodes the
//      ropes): FixedUpdate, where the rope solver steps and raises its collision event
//   5. tweens advance (scaled and unscaled time) and run their completion actions; in a frame
//      with several steps they advance 1/60 s after each step (steps 4 and 5 interleave), so the
//      physics and the contact rule play the same at every frame rate
//   6. audio and the UI toolkit update; the desktop shell then draws
//   7. objects destroyed during the frame are freed; this-frame input flags are cleared
// Headless runs pass exactly 1/60 s per frame, so every run with the same seed is the same.
// While the application is paused (in the background) a frame does nothing at all.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/current_instance.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/scene/scene.h"
#include "platform/tween/tween.h"

namespace plat {

class HostBridge;
class PrefStore;
namespace gui {
class Root;
}

struct RuntimeDef {
  EngineDef engine;
  bool headless = true;
  std::string dataDir;                 // empty: $XDG_DATA_HOME/snarlix
  bool saveProgress = true;            // false: progress in memory only, the folder left untouched
  std::string host = "sim";            // sim | ios | pipe:COMMAND
  std::optional<std::uint64_t> seed;   // reproducible random draws
  std::string assetsDir;               // empty: the default assets folder

  // The folder the progress is kept in: dataDir, or the default one. The store and the lock that
  // keeps a second game off it must name the same folder.
  std::string DataFolder() const;
};

class Runtime {
 public:
  explicit Runtime(const RuntimeDef& def);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  static Runtime& Current();
  static bool HasCurrent();

  Engine& engine() { return engine_; }
  Scene& scene() { return scene_; }
  Input& input() { return input_; }
  TweenManager& tweens() { return tweens_; }
  gui::Root& ui() { return *ui_; }
  HostBridge& host() { return *host_; }
  PrefStore& prefs() { return *prefs_; }
  bool headless() const { return def_.headless; }

  // Loads a scene resource ("scenes/board") into the scene; throws DataError on bad data.
  void LoadScene(const std::string& resourcePath);

  // Runs one frame of `dt` seconds of real time (see the order above).
  void Frame(float dt);
  long FramesRun() const { return engine_.FrameCount(); }

  static constexpr float kFixedStep = 1.0f / 60.0f;
  static constexpr float kMaxFrameTime = 0.1f;  // longer frames are clamped

 private:
  void StepPhysicsAndTweens(float scaled, float unscaled);

  RuntimeDef def_;
  Engine engine_;
  Input input_;
  // Declaration order is construction order: the scene's components reach the store, the host
  // and the UI while they are created and destroyed, so those outlive the scene; the tween
  // manager hooks the scene's destruction event, so it comes after it.
  std::unique_ptr<PrefStore> prefs_;
  std::unique_ptr<HostBridge> host_;
  std::unique_ptr<gui::Root> ui_;
  Scene scene_;
  TweenManager tweens_;
  float fixedAccumulator_ = 0;
  bool sceneStarting_ = false;  // from LoadScene until that scene's first frame has run
  Connection pauseToScene_;  // the engine's pause reaches the scene while both live
  CurrentInstance<Runtime> current_{this};  // last: current once built, until torn down
};

}  // namespace plat
