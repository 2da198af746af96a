// The pin skins of one rope end, and its two coloured parts.
#pragma once

#include <vector>

#include <glm/vec4.hpp>

#include "platform/scene/component.h"

namespace plat {
class MeshRenderer;
}
class Pin;

class HandlePin : public plat::Component {
 public:
  std::vector<Pin*> pins;  // index = pin skin number; 0 is the base part, always shown
  plat::MeshRenderer* m1 = nullptr;
  plat::MeshRenderer* m2 = nullptr;

  // Shows skin id next to the base part; an id outside the list shows the base part alone and
  // returns false.
  bool ChangePin(int id);
  // Colours m1, m2 and the current skin only (the base keeps its colour when another skin is on).
  void ChangeColor(const glm::vec4& c);

  int CurrentPin() const { return curId; }

 private:
  int curId = 0;
};
