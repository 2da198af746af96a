// The main camera's three views: play, and the two close-ups the shop shows skins in. A close-up
// blocks rope input; going back to play opens it.
#pragma once

#include <glm/vec3.hpp>

#include "platform/engine/event.h"
#include "platform/scene/component.h"

class CameraManager : public plat::Component {
 public:
  glm::vec3 gamePos{0.0f};
  glm::vec3 gameRot{0.0f};
  glm::vec3 skinPos{0.0f};
  glm::vec3 skinRot{0.0f};
  glm::vec3 pinPos{0.0f};
  glm::vec3 pinRot{0.0f};

  void Start() override;
  void SetSkinView();
  void SetPinView();
  // The bar tab's close-up: the whole bar of this board, whatever its height.
  void SetBarView();
  void SetGameView();

 private:
  // The bar's height for short ropes, which the skin close-up is authored for.
  static constexpr float kShortBarHeight = 2.0f;
  // Half the width the bar close-up shows: the 2.8-unit bar and a margin on each side.
  static constexpr float kBarViewHalfWidth = 1.75f;
  void Place(const glm::vec3& pos, const glm::vec3& rot, bool blockInput);
  // The bar view is measured against the screen's proportions: a screen that changes shape
  // while it shows (after the start-up component re-fitted the field of view) measures it again.
  void OnScreenResized(int widthPx, int heightPx);
  bool barView_ = false;
  plat::Connection resized_;
  float BarLift() const;       // how much higher the bar of this board is
  float NearestEndX() const;   // x of the rope end on the board nearest the pin view's aim
};
