#include "game/gang.h"

#include "platform/engine/log.h"
#include "platform/scene/game_object.h"

void Gang::SetGang(int id) {
  // An id outside the list (a damaged save) hides every bar skin.
  if (id < 0 || static_cast<std::size_t>(id) >= gangs.size()) plat::Log("Gang: no bar skin " + std::to_string(id));
  for (std::size_t k = 0; k < gangs.size(); ++k)
    if (gangs[k]) gangs[k]->SetActive(static_cast<int>(k) == id);
}

std::optional<std::vector<glm::vec3>> Gang::GetPoints(int num) const {
  if (num < 2) return std::nullopt;
  glm::vec3 start = startPoint ? startPoint->transform().Position() : transform().Position();
  glm::vec3 base = start + glm::vec3(offset * 0.5f - (static_cast<float>(num) * 0.5f) * offset, 0.0f, 0.0f);
  std::vector<glm::vec3> out;
  out.reserve(static_cast<std::size_t>(num));
  for (int i = 0; i < num; ++i) out.push_back(base + glm::vec3(offset * static_cast<float>(i), 0.0f, 0.0f));
  return out;
}
