/*
 * Switches the bar skins and turns a rope count into a row of head positions that differ only in
 * x.
 */
#include "game/gang.h"

#include "platform/engine/log.h"
#include "rules/board_layout.h"
#include "platform/scene/game_object.h"

void Gang::SetGang(int id) {
  // An id outside the list (a damaged save) hides every bar skin.
  if (id < 0 || static_cast<std::size_t>(id) >= gangs.size()) plat::Log("Gang: no bar skin " + std::to_string(id));
  // Visits the whole list, so the previous skin goes off as the new one comes on; empty slots are
  // skipped.
  for (std::size_t k = 0; k < gangs.size(); ++k)
    if (gangs[k]) gangs[k]->SetActive(static_cast<int>(k) == id);
}

std::optional<std::vector<glm::vec3>> Gang::GetPoints(int num) const {
  if (num < 2) return std::nullopt;
  glm::vec3 start = startPoint ? startPoint->transform().Position() : transform().Position();
  std::vector<glm::vec3> out;
  out.reserve(static_cast<std::size_t>(num));
  for (int i = 0; i < num; ++i) out.push_back(start + glm::vec3(BoardLayout::HeadX(i, num, offset), 0.0f, 0.0f));
  return out;
}
