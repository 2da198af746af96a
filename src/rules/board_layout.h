// The board's geometry, written once: where the six floor points lie, where the bar and the rope
// heads sit for each level type. The rules judge crossings on it, the level manager places the
// bar with it, the level generator shapes the ropes at rest on it, and the physics check and the
// benchmarks build their boards from it. The board scene (assets/scenes/board.json) holds the
// same values as data; a test keeps the two equal.
#pragma once

#include <glm/vec3.hpp>

struct BoardLayout {
  static constexpr int kPointCount = 6;
  // Floor points run along x, kPointSpacing apart and centred on x = 0. The floor lies well
  // below the bar so that a rope of playing length hangs nearly straight from head to end and
  // little of it lies on the floor: slack piled on the floor is what made ropes that no longer
  // cross still touch their neighbours.
  static constexpr float kPointSpacing = 0.8f;
  static constexpr float kFloorY = -2.1f;
  static constexpr float kPointZ = -2.6f;
  // A rope's end object sits on its floor point, kEndToFirstParticle behind the rope's first
  // particle (its pin).
  static constexpr float kEndToFirstParticle = 0.35f;
  static constexpr float kFloorParticleZ = kPointZ + kEndToFirstParticle;
  // The bar: higher for long ropes (level type 1); the heads spread kHeadSpacing apart around
  // x = 0 on it.
  static constexpr float kBarZ = -2.23f;
  static constexpr float kShortBarHeight = 2.0f;
  static constexpr float kLongBarHeight = 4.07f;
  static constexpr float kHeadSpacing = 0.6f;

  static glm::vec3 PointPosition(int index);
  static float BarHeight(int type);
  static glm::vec3 BarPosition(int type) { return {0.0f, BarHeight(type), kBarZ}; }
  // Rope `rope` of `ropeCount`, in rope-id order from -x to +x; the same arithmetic as the bar's
  // head row (Gang::GetPoints), so the x values agree to the last bit.
  static glm::vec3 HeadPosition(int rope, int ropeCount, int type);
  static float HeadX(int rope, int ropeCount, float spacing = kHeadSpacing);
};
