// The main camera's three views: play, and the two close-ups the shop shows skins in. A close-up
// blocks rope input; going back to play opens it.
#pragma once

#include <glm/vec3.hpp>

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
  void SetGameView();

 private:
  void Place(const glm::vec3& pos, const glm::vec3& rot, bool blockInput);
};
