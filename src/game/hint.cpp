#include "game/hint.h"

#include "platform/scene/game_object.h"

void Hint::SetObj(plat::GameObject* ob) {
  if (ob) transform().SetPosition(ob->transform().Position() + glm::vec3(-0.74f, 0.44f, -0.82f));
  if (pulse) pulse->Kill();
  // Each repetition restarts from the scale the tween started from, so the pointer beats
  // rather than shrinking away.
  pulse = plat::Tweens().Scale(gameObject(), glm::vec3(0.8f), 1.0f);
  pulse->SetEase(plat::Ease::Linear)->SetLoops(-1, plat::LoopType::Restart);
}

void Hint::Next() { transform().SetPosition(transform().Position() + glm::vec3(-2.7f, 0.0f, 0.0f)); }
