// Rope rest shapes (blueprints) for the board: where a rope's end starts and how far it bows
// towards the camera.
//
// Numbering: number = start point + 10 * depth layer + 100 * (rope count - 2) + 1000 * wound,
// where wound is 0 for a rope that starts on its own and, for one of a pair that starts wound
// round each other, 1 + partner id + 4 * partner's point + 24 * (partner's layer above this one)
// + 48 * (twist +2). The rope's folder (Rope1..Rope4) gives its id and the rope count fixes where
// its head sits on the bar, so one number names one shape per folder and type.
#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/rope/blueprint.h"

namespace levelgen {

inline constexpr int kLayerCount = 4;

struct RestShapeKey {
  int type = 0;       // 1 long ropes, 0 short
  int rope = 0;       // rope id 0..3 (folder Rope<rope + 1>)
  int ropeCount = 2;  // ropes in the level, 2..4
  int point = 0;      // floor point the end starts on, 0..5
  int layer = 0;      // depth layer, 0 (furthest back) .. 3 (nearest the camera)
  // Wound round another rope at the start: its id (-1: not wound), point and layer (this layer
  // +-1), and the pair's twist (+2: this rope's helix turns as the lower id's does, twists.h).
  int partner = -1;
  int partnerPoint = 0;
  int partnerLayer = 0;
  int winding = 0;

  int Number() const;
  // "Blueprints/Short/Rope2/213", the resource path RuntimeRope loads.
  std::string ResourcePath() const;
  bool operator<(const RestShapeKey& o) const;
};

// Decodes a number back into its key; false when the number is not one of ours.
bool DecodeRestShape(int type, int rope, int number, RestShapeKey& key);

// Collision and mesh radius of a rope of this type: the blueprint radius times the thickness the
// rope is drawn with.
float RopeRadius(int type);
// How far towards the camera (-z) the middle of a rope of this layer bows.
float LayerBow(int layer);

// The rest shape: particles evenly spaced along a curve that is straight in x-y from the floor
// point to the head and bows towards the camera in z, so crossing ropes pass in front of each
// other in layer order. A wound rope and its partner instead turn once round the line halfway
// between their straight curves, in the middle of the height, like two strands of a twisted cord.
plat::RopeBlueprint BuildRestShape(const RestShapeKey& key);
// The blueprint file: the loader's JSON, one particle per line, positions to 1e-4.
std::string RestShapeJson(const plat::RopeBlueprint& blueprint);

// The smallest distance between the centre lines of two ropes (polylines through the particles).
float MinDistance(const std::vector<glm::vec3>& a, const std::vector<glm::vec3>& b);

}  // namespace levelgen
