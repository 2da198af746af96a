// Engine services: the clock of the frame, time scale, target frame rate, screen size, the
// application's pause state, platform id and system language. One Engine is current at a time
// (the runtime makes one; tests make their own); the game reaches it through Engine::Current().
#pragma once

#include <string>

#include "platform/engine/current_instance.h"
#include "platform/engine/event.h"

namespace plat {

enum class PlatformId { Android, IOS, Desktop };

const char* PlatformName(PlatformId id);

struct EngineDef {
  int screenWidth = 750;
  int screenHeight = 1334;
  PlatformId platform = PlatformId::Desktop;
  std::string systemLanguage = "English";  // see language.h for the names
};

class Engine {
 public:
  explicit Engine(const EngineDef& def = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine made last and not yet destroyed. Asserts when there is none.
  static Engine& Current();
  static bool HasCurrent();

  // --- clock, advanced once per frame by the runtime
  void BeginFrame(float unscaledDelta);
  float DeltaTime() const { return deltaTime_; }          // scaled, seconds
  float UnscaledDeltaTime() const { return unscaledDelta_; }
  float Time() const { return time_; }                     // scaled time since start
  float UnscaledTime() const { return unscaledTime_; }
  long FrameCount() const { return frameCount_; }
  float TimeScale() const { return timeScale_; }
  void SetTimeScale(float s) { timeScale_ = s; }
  int TargetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  // --- screen, in pixels
  int ScreenWidth() const { return screenWidth_; }
  int ScreenHeight() const { return screenHeight_; }
  void SetScreenSize(int w, int h);
  Event<int, int> OnScreenResized;

  // --- application state
  bool IsPaused() const { return paused_; }
  // Raises OnApplicationPause(true) when going to the background, (false) when coming back.
  void SetPaused(bool paused);
  Event<bool> OnApplicationPause;
  bool QuitRequested() const { return quitRequested_; }
  void RequestQuit() { quitRequested_ = true; }

  PlatformId Platform() const { return platform_; }
  void SetPlatform(PlatformId p) { platform_ = p; }
  const std::string& SystemLanguage() const { return language_; }
  void SetSystemLanguage(std::string lang) { language_ = std::move(lang); }

 private:
  float deltaTime_ = 0, unscaledDelta_ = 0, time_ = 0, unscaledTime_ = 0, timeScale_ = 1;
  long frameCount_ = 0;
  int targetFrameRate_ = -1;
  int screenWidth_, screenHeight_;
  bool paused_ = false;
  bool quitRequested_ = false;
  PlatformId platform_;
  std::string language_;
  CurrentInstance<Engine> current_{this};  // last: current once built, until torn down
};

}  // namespace plat
