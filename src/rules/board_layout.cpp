/*
 * Computes positions of floor points, bar and rope heads from the layout constants.
 */
#include "rules/board_layout.h"

glm::vec3 BoardLayout::PointPosition(int index) {
  // Half the row's width left of centre: -0.5 * 0.8 * 5 = -2.0, so the points run to 2.0.
  const float first = -0.5f * kPointSpacing * static_cast<float>(kPointCount - 1);
  return {first + kPointSpacing * static_cast<float>(index), kFloorY, kPointZ};
}

float BoardLayout::BarHeight(int type) { return type == 1 ? kLongBarHeight : kShortBarHeight; }

float BoardLayout::HeadX(int rope, int ropeCount, float spacing) {
  // Three ropes at spacing 0.6: 0.3 - 0.9 = -0.6, giving heads at -0.6, 0 and 0.6.
  const float base = spacing * 0.5f - (static_cast<float>(ropeCount) * 0.5f) * spacing;
  return base + spacing * static_cast<float>(rope);
}

glm::vec3 BoardLayout::HeadPosition(int rope, int ropeCount, int type) {
  return {HeadX(rope, ropeCount), BarHeight(type), kBarZ};
}
