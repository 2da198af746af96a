#include "platform/runtime/runtime.h"

#include <algorithm>
#include <cassert>

#include "platform/audio/audio.h"
#include "platform/engine/random.h"
#include "platform/engine/resources.h"
#include "platform/gui/root.h"
#include "platform/host/host_bridge.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/scene_loader.h"

namespace plat {


namespace {
// Members that must exist before the scene is built are made here, in order.
std::unique_ptr<PrefStore> OpenStore(const RuntimeDef& def) {
  if (!def.saveProgress) return std::make_unique<PrefStore>(PrefStore::MemoryOnly{});
  return PrefStore::Open(def.DataFolder());
}
}  // namespace

std::string RuntimeDef::DataFolder() const { return dataDir.empty() ? PrefStore::DefaultDir() : dataDir; }

Runtime::Runtime(const RuntimeDef& def)
    : def_(def),
      engine_(def.engine),
      prefs_(OpenStore(def)),
      host_(std::make_unique<HostBridge>(HostBridgeDef{def.host})),
      ui_(std::make_unique<gui::Root>()) {
  // A folder's first start writes its save once, whole, after the first frame (the scene's Awake
  // and Start set the first values), instead of creating it write by write.
  if (prefs_->Fresh()) prefs_->HoldWrites();
  scene_.SetDrawn(!def.headless);
  if (!def.assetsDir.empty()) SetAssetsDir(def.assetsDir);
  SetRandomSeed(def.seed);
  // The host decides which platform the game believes it runs on (pipe: Android, ios: iOS).
  engine_.SetPlatform(host_->Platform());
  pauseToScene_ = engine_.OnApplicationPause.Connect([this](bool paused) { scene_.NotifyApplicationPause(paused); });
}

Runtime::~Runtime() {
  prefs_->ReleaseWrites();  // a run that ends before its first frame still keeps its first save
  tweens_.KillAll();
}

Runtime& Runtime::Current() {
  assert(CurrentInstance<Runtime>::Get() && "no Runtime exists");
  return *CurrentInstance<Runtime>::Get();
}

bool Runtime::HasCurrent() { return CurrentInstance<Runtime>::Get() != nullptr; }

void Runtime::LoadScene(const std::string& resourcePath) {
  LoadSceneResource(scene_, resourcePath);
  sceneStarting_ = true;
}

void Runtime::Frame(float dt) {
  // In the background the game does not run, as on a phone: no time passes (a time challenge's
  // clock stands still), and host answers wait for the return.
  if (engine_.IsPaused()) {
    input_.BeginFrame();
    if (prefs_->Holding()) prefs_->ReleaseWrites();
    return;
  }
  dt = std::clamp(dt, 0.0f, kMaxFrameTime);
  engine_.BeginFrame(dt);
  // Answers that came before a scene's start-up frame (a host answering at launch) wait for it:
  // that frame's Start sets up what they act on (the windows' package, the handlers' slots).
  if (!sceneStarting_) host_->DeliverPending();
  scene_.RunFrame();
  sceneStarting_ = false;
  StepPhysicsAndTweens(engine_.DeltaTime(), engine_.UnscaledDeltaTime());
  AudioPlayer::Current().Update(dt);
  ui_->Update(engine_.UnscaledDeltaTime());
  scene_.EndFrame();
  input_.BeginFrame();
  if (prefs_->Holding()) prefs_->ReleaseWrites();
}

void Runtime::StepPhysicsAndTweens(float scaled, float unscaled) {
  // Physics follows scaled time in whole fixed steps; the remainder carries over. The tweens
  // that carry rope ends and grow ropes move the solver's pins, so they advance in lockstep with
  // the steps: each step sees the tweens exactly where a 60 Hz run would have them, and a landing
  // that completes between two steps of one long frame is tested by the very next step. A slow
  // frame thus plays the same physics as six fast ones; at 60 Hz this is the plain order
  // "step, then tweens".
  const float unscaledPerScaled = scaled > 0.0f ? unscaled / scaled : 0.0f;
  float scaledLeft = scaled, unscaledLeft = unscaled;
  auto advanceTweens = [&](float s) {
    s = std::min(s, scaledLeft);
    if (s <= 0.0f) return;
    const float u = std::min(s * unscaledPerScaled, unscaledLeft);
    scaledLeft -= s;
    unscaledLeft -= u;
    tweens_.Update(s, u);
  };
  fixedAccumulator_ += scaled;
  // The tweens already stand this far ahead of the physics (the remainder of earlier frames).
  float tweensAhead = fixedAccumulator_ - scaled;
  bool stepped = false;
  while (fixedAccumulator_ >= kFixedStep - 1e-6f) {
    if (stepped) {
      advanceTweens(kFixedStep - std::max(tweensAhead, 0.0f));
      tweensAhead = 0.0f;
    }
    fixedAccumulator_ -= kFixedStep;
    scene_.RunFixedStep(kFixedStep);
    stepped = true;
  }
  // The rest of the frame's time; a frame without a step (faster than 60 Hz) still moves the
  // tweens and the UI.
  tweens_.Update(std::max(scaledLeft, 0.0f), std::max(unscaledLeft, 0.0f));
}

}  // namespace plat
