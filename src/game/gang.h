// The bar at the top of the board: shows the chosen bar skin and lays out the rope heads.
#pragma once

#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "board/head_row.h"
#include "rules/board_layout.h"
#include "platform/scene/component.h"

namespace plat {
class GameObject;
}

class Gang : public plat::Component, public HeadRow {
 public:
  std::vector<plat::GameObject*> gangs;   // one object per bar skin
  plat::GameObject* startPoint = nullptr;  // centre of the head row; a child of the bar
  float offset = BoardLayout::kHeadSpacing;  // head spacing

  void SetGang(int id);
  // Head positions for num ropes, centred on startPoint in rope-id order from -x to +x; none for
  // fewer than two ropes.
  std::optional<std::vector<glm::vec3>> GetPoints(int num) const override;
};
