/*
 * Advances an engine's frame clock and raises events when its screen size or pause state really
 * changes. Time moves only in BeginFrame, and Current finds the newest live instance through
 * CurrentInstance.
 */
#include "platform/engine/engine.h"

#include <cassert>

namespace plat {


const char* PlatformName(PlatformId id) {
  switch (id) {
    case PlatformId::Android: return "android";
    case PlatformId::IOS: return "ios";
    case PlatformId::Desktop: return "desktop";
  }
  return "desktop";
}

Engine::Engine(const EngineDef& def)
    : screenWidth_(def.screenWidth),
      screenHeight_(def.screenHeight),
      platform_(def.platform),
      language_(def.systemLanguage) {}

Engine::~Engine() = default;

Engine& Engine::Current() {
  assert(CurrentInstance<Engine>::Get() && "no Engine exists");
  return *CurrentInstance<Engine>::Get();
}

bool Engine::HasCurrent() { return CurrentInstance<Engine>::Get() != nullptr; }

void Engine::BeginFrame(float unscaledDelta) {
  unscaledDelta_ = unscaledDelta;
  // At scale 0.5 a frame of 0.02 seconds adds 0.01 to time_ and 0.02 to unscaledTime_.
  deltaTime_ = unscaledDelta * timeScale_;
  unscaledTime_ += unscaledDelta_;
  time_ += deltaTime_;
  ++frameCount_;
}

void Engine::SetScreenSize(int w, int h) {
  if (w == screenWidth_ && h == screenHeight_) return;
  screenWidth_ = w;
  screenHeight_ = h;
  // Both sizes are stored before the event, so a handler that reads them sees the new ones.
  OnScreenResized.Invoke(w, h);
}

void Engine::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  OnApplicationPause.Invoke(paused);
}

}  // namespace plat
