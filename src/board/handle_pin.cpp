#include "board/handle_pin.h"

#include "board/pin.h"
#include "platform/scene/game_object.h"
#include "platform/scene/renderer.h"

void HandlePin::ChangePin(int id) {
  curId = id;
  for (std::size_t i = 0; i < pins.size(); ++i) {
    if (pins[i]) pins[i]->gameObject().SetActive(static_cast<int>(i) == id || i == 0);
  }
}

void HandlePin::ChangeColor(const glm::vec4& c) {
  if (m1) m1->GetMaterial().SetColor(c);
  if (m2) m2->GetMaterial().SetColor(c);
  // A skin number outside the list (a progress value the scene does not carry) colours nothing
  // rather than reading past the end.
  if (curId >= 0 && static_cast<std::size_t>(curId) < pins.size() && pins[static_cast<std::size_t>(curId)])
    pins[static_cast<std::size_t>(curId)]->ChangeColor(c);
}
