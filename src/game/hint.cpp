#include "game/hint.h"

#include <glm/geometric.hpp>

#include "platform/scene/camera.h"
#include "platform/scene/game_object.h"

void Hint::SetObj(plat::GameObject* ob) {
  if (ob) PointAt(ob->transform().Position() + glm::vec3(0, kEndTop, 0));
  if (pulse) pulse->Kill();
  transform().SetLocalScale(glm::vec3(1.0f));
  // Each repetition restarts from the scale the tween started from, so the pointer beats
  // rather than shrinking away.
  pulse = plat::Tweens().Scale(gameObject(), glm::vec3(0.8f), 1.0f);
  pulse->SetEase(plat::Ease::Linear)->SetLoops(-1, plat::LoopType::Restart);
}

void Hint::PointAt(const glm::vec3& target) {
  target_ = target;
  glm::vec3 towardsCamera(0, 0, -1);
  if (plat::Camera* cam = plat::Camera::Main()) {
    const glm::vec3 d = cam->transform().Position() - target;
    if (glm::length(d) > 1e-3f) towardsCamera = glm::normalize(d);
  }
  // Along the line of sight, so the tip still covers the target on the screen.
  transform().SetPosition(target + towardsCamera * kLift);
}
