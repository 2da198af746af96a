// The tutorial pointer of level 1: a pulsing hand beside the end the player should lift first,
// stepping towards -x each time an end is lifted.
#pragma once

#include "platform/scene/component.h"
#include "platform/tween/tween.h"

namespace plat {
class GameObject;
}

class Hint : public plat::Component {
 public:
  void SetObj(plat::GameObject* ob);
  void Next();

 private:
  plat::TweenPtr pulse;
};
