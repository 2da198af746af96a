// What the handle controller needs of the bar at the top of the board: where the rope heads sit.
// The bar is the game's (it also shows the bar skin); the board knows it only through this.
#pragma once

#include <optional>
#include <vector>

#include <glm/vec3.hpp>

class HeadRow {
 public:
  virtual ~HeadRow() = default;
  // Head positions for num ropes in rope-id order; none when the row cannot hold them.
  virtual std::optional<std::vector<glm::vec3>> GetPoints(int num) const = 0;
};
