// A colourable part of the board: a pin skin on a rope end, or the pin on a rope head.
#pragma once

#include <optional>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/scene/component.h"

namespace plat {
class MeshRenderer;
}

class Pin : public plat::Component {
 public:
  // The renderers to colour; none means the part has nothing to colour.
  std::optional<std::vector<plat::MeshRenderer*>> meshs;

  // Colours every renderer's own material. The part named "1" is the glowing one: it also takes
  // the colour as its emission.
  void ChangeColor(const glm::vec4& c);
};
