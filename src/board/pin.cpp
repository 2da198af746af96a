/*
 * Paints one colour onto a list of renderers, skipping null entries.
 */
#include "board/pin.h"

#include "platform/scene/game_object.h"
#include "platform/scene/renderer.h"

void Pin::ChangeColor(const glm::vec4& c) {
  if (!meshs) return;
  // The object's name decides this, so renaming it changes the emission.
  const bool glows = gameObject().Name() == "1";
  for (plat::MeshRenderer* r : *meshs) {
    if (!r) continue;
    r->GetMaterial().SetColor(c);
    if (glows) r->GetMaterial().SetColor("_EmissionColor", c);
  }
}
