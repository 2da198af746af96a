#include "board/handle_pin.h"

#include "board/pin.h"
#include "platform/scene/game_object.h"
#include "platform/scene/renderer.h"

bool HandlePin::ChangePin(int id) {
  // A skin number the scene does not carry (a damaged save) shows the base part alone.
  const bool known = id >= 0 && static_cast<std::size_t>(id) < pins.size();
  curId = known ? id : 0;
  for (std::size_t i = 0; i < pins.size(); ++i) {
    if (pins[i]) pins[i]->gameObject().SetActive(static_cast<int>(i) == curId || i == 0);
  }
  return known;
}

void HandlePin::ChangeColor(const glm::vec4& c) {
  if (m1) m1->GetMaterial().SetColor(c);
  if (m2) m2->GetMaterial().SetColor(c);
  if (static_cast<std::size_t>(curId) < pins.size() && pins[static_cast<std::size_t>(curId)])
    pins[static_cast<std::size_t>(curId)]->ChangeColor(c);
}
