// A rope blueprint: the rest shape a rope actor starts from.
//
// Blueprints are JSON resources ("Blueprints/Short/Rope2/7" -> assets/Blueprints/Short/Rope2/7.json):
//
//   {
//     "capacity": 96,                 // particles reserved; the cursor can grow the rope up to
//                                     // (capacity - 1) * spacing. Integer >= 2, <= 4096.
//     "activeCount": 40,              // particles in the rest shape; 2 <= activeCount <= capacity
//     "radius": 0.045,                // particle radius, > 0; drawn and collided at radius x the
//                                     // mesh builder's thicknessScale (1.5 short, 1.3 long)
//     "spacing": 0.06,                // optional: rest distance of neighbouring particles; when
//                                     // absent, the rest shape's length / (activeCount - 1); when
//                                     // given, within 25 % of that
//     "positions": [[x, y, z], ...],  // activeCount points, in the rope object's local space,
//                                     // from the floor end (particle 0) to the head (last)
//     "groups": [                     // ordered along the rope: the first group holds particle
//       { "name": "end",  "particles": [0] },                // 0 (the floor end), the last group
//       { "name": "head", "particles": [39] }                // the last active particle (the head)
//     ]
//   }
//
// The rest length of a freshly set rope is the length of the polyline through "positions".
// Board conventions the blueprints follow: positions every 0.06 (radius 0.045); capacity 96 for
// short ropes (played at length 4, room up to 5.7) and 128 for long ones (length 6, up to 7.6);
// the first particle sits behind (+z) the end object that holds it, which rests on a floor point;
// the last particle is at the head on the bar (the board's geometry: rules/board_layout.h, which
// the level generator shapes the blueprints on). The rest shape need not be
// the playing length: the game tweens the rest length to 4 (short) or 6 (long) after setting it.
//
// Every problem throws plat::DataError "<file>: field \"<name>\": <what is wrong>".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace plat {

struct ParticleGroup {
  std::string name;
  std::vector<int> particles;  // particle indices along the rope
};

struct RopeBlueprint {
  std::string path;                 // the resource path it came from (or the origin given to Parse)
  int capacity = 0;
  int activeCount = 0;
  float radius = 0.045f;
  float spacing = 0.06f;
  std::vector<glm::vec3> positions;  // activeCount entries
  std::vector<ParticleGroup> groups;

  // Length of the polyline through the positions.
  float RestLength() const;

  // Loads "Blueprints/Short/Rope2/7" (+ ".json"). Throws DataError when missing or invalid.
  static std::shared_ptr<const RopeBlueprint> Load(const std::string& resourcePath);
  // Parses JSON text; `origin` names the file in error messages.
  static RopeBlueprint Parse(const std::string& text, const std::string& origin);
  // The JSON text of a blueprint (for the generator tools); Parse(ToJson()) gives it back.
  std::string ToJson() const;
};

}  // namespace plat
