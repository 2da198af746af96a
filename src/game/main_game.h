// The start-up component: fits the camera, the UI root and the board plane to the screen, starts
// the progress store, the level manager and the main panel, the music, the splash and the banner;
// afterwards it only watches the back key and the application's pause state.
#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "platform/engine/event.h"
#include "platform/scene/component.h"

namespace plat {
class GameObject;
}

class MainGame : public plat::Component {
 public:
  // The sound the UI toolkit plays for every button press (an audio item name).
  std::string click = "click";
  // The board plane; its scale follows the screen's proportions.
  plat::GameObject* plan = nullptr;

  // Screen factor F = (height x 0.5622189) / width in single precision: 1 on 750 x 1334.
  static float ScreenFactor(int widthPx, int heightPx);

  int UpdateOrder() const override { return -100; }
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;

 private:
  void ShowSplash();
  // The camera's field of view and the board plane follow the screen's proportions, at start-up
  // and whenever the screen changes shape (a resized window, a turned phone).
  void FitToScreen(int widthPx, int heightPx);

  glm::vec3 authoredPlanScale_{1.0f};
  plat::Connection resized_;
};

// Registers "MainGame" for scene files.
void RegisterMainGameComponent();
